<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="zh_TW">
<context>
    <name>CliMessages</name>
    <message>
        <source>expected 'match' or 'calc ACCOUNT SERVICE DATE CHECKNO BALANCE'.</source>
        <translation>應為 'match' 或 'calc 帳號 業務類型 日期 支票號碼 金額'。</translation>
    </message>
    <message>
        <source>the option %1 needs a value.</source>
        <translation>選項 %1 需要一個值。</translation>
    </message>
    <message>
        <source>the option %1 is given more than once.</source>
        <translation>選項 %1 給出了不止一次。</translation>
    </message>
    <message>
        <source>the option %1 is required.</source>
        <translation>必須給出選項 %1。</translation>
    </message>
    <message>
        <source>unknown option %1.</source>
        <translation>未知選項 %1。</translation>
    </message>
    <message>
        <source>unknown command %1.</source>
        <translation>未知命令 %1。</translation>
    </message>
    <message>
        <source>%1 needs a number from %2 to %3, not "%4".</source>
        <translation>%1 需要 %2 到 %3 之間的數，而不是「%4」。</translation>
    </message>
    <message>
        <source>expected %1.</source>
        <translation>應為%1。</translation>
    </message>
    <message>
        <source>one template file</source>
        <translation>一個範本檔案</translation>
    </message>
    <message>
        <source>at most one template file</source>
        <translation>至多一個範本檔案</translation>
    </message>
    <message>
        <source>no argument</source>
        <translation>沒有引數</translation>
    </message>
    <message>
        <source>only options</source>
        <translation>只有選項</translation>
    </message>
    <message>
        <source>a command is needed.</source>
        <translation>需要一個命令。</translation>
    </message>
    <message>
        <source>cannot open %1.</source>
        <translation>無法開啟 %1。</translation>
    </message>
    <message>
        <source>cannot read %1.</source>
        <translation>無法讀取 %1。</translation>
    </message>
    <message>
        <source>Give either --printer NAME or --pdf OUT.</source>
        <translation>請給出 --printer 名稱 或 --pdf 輸出檔，二者擇一。</translation>
    </message>
    <message>
        <source>Give either --printer NAME or --pdf OUT (or keep a printer in the template's bill profile).</source>
        <translation>請給出 --printer 名稱 或 --pdf 輸出檔，二者擇一（或在範本的票據設定中儲存印表機）。</translation>
    </message>
    <message>
        <source>Give either --dpi N or --printer NAME.</source>
        <translation>請給出 --dpi N 或 --printer 名稱，二者擇一。</translation>
    </message>
    <message>
        <source>Give either --landscape or --portrait.</source>
        <translation>請給出 --landscape 或 --portrait，二者擇一。</translation>
    </message>
    <message>
        <source>Give --pdf OUT or --png OUT (or both).</source>
        <translation>請給出 --pdf 輸出檔 或 --png 輸出檔（或兩者）。</translation>
    </message>
    <message>
        <source>--align needs left, right or center.</source>
        <translation>--align 需要 left、right 或 center。</translation>
    </message>
    <message>
        <source>Printer "%1" is not installed.</source>
        <translation>未安裝印表機「%1」。</translation>
    </message>
    <message>
        <source>The bill profile %1 keeps printer "%2", which is not installed.</source>
        <translation>票據設定 %1 中儲存的印表機「%2」未安裝。</translation>
    </message>
    <message>
        <source>Cannot write %1: it is a folder.</source>
        <translation>無法寫入 %1：它是資料夾。</translation>
    </message>
    <message>
        <source>Cannot write %1: the folder %2 does not exist.</source>
        <translation>無法寫入 %1：資料夾 %2 不存在。</translation>
    </message>
    <message>
        <source>Cannot write %1: no permission to write in the folder %2.</source>
        <translation>無法寫入 %1：無權在資料夾 %2 中寫入。</translation>
    </message>
    <message>
        <source>--pdf needs the name of the PDF file to write.</source>
        <translation>--pdf 需要要寫入的 PDF 檔名。</translation>
    </message>
    <message>
        <source>--set needs ID=VALUE, not "%1".</source>
        <translation>--set 需要 編號=值，而不是「%1」。</translation>
    </message>
    <message>
        <source>--set needs ID=VALUE.</source>
        <translation>--set 需要 編號=值。</translation>
    </message>
    <message>
        <source>--printer needs the printer's name.</source>
        <translation>--printer 需要印表機名稱。</translation>
    </message>
    <message>
        <source>The page is too large at %1 dpi; give a lower --dpi.</source>
        <translation>在 %1 dpi 下頁面太大；請給出較低的 --dpi。</translation>
    </message>
    <message>
        <source>the template has no area "%1" for --set, and no derivation or password reads it.</source>
        <translation>範本中沒有 --set 所給的區域「%1」，也沒有自動填寫或支付密碼讀取它。</translation>
    </message>
    <message>
        <source>the template has no area "%1" to derive.</source>
        <translation>範本中沒有要自動填寫的區域「%1」。</translation>
    </message>
    <message>
        <source>the template has no area "%1" for the password.</source>
        <translation>範本中沒有存放支付密碼的區域「%1」。</translation>
    </message>
    <message>
        <source>the payment password needs --port N (or a port in the bill profile).</source>
        <translation>支付密碼需要 --port N（或票據設定中的連接埠）。</translation>
    </message>
    <message>
        <source>there is no bill profile %1.</source>
        <translation>沒有票據設定 %1。</translation>
    </message>
    <message>
        <source>the batch file has no column "%1", which %2 reads.</source>
        <translation>批次檔案中沒有「%1」欄，而 %2 要讀取它。</translation>
    </message>
    <message>
        <source>the bill has no value for "%1", which %2 reads: give it with --set %3=VALUE.</source>
        <translation>票據中沒有「%1」的值，而 %2 要讀取它：請用 --set %3=值 給出。</translation>
    </message>
    <message>
        <source>1 value that the cheque rules read is missing; nothing was printed.</source>
        <translation>缺少 1 個票據規則要讀取的值；未列印任何內容。</translation>
    </message>
    <message>
        <source>%1 values that the cheque rules read are missing; nothing was printed.</source>
        <translation>缺少 %1 個票據規則要讀取的值；未列印任何內容。</translation>
    </message>
    <message>
        <source>1 value cannot be written as a cheque requires; nothing was printed.</source>
        <translation>有 1 個值無法按票據的要求填寫；未列印任何內容。</translation>
    </message>
    <message>
        <source>%1 values cannot be written as a cheque requires; nothing was printed.</source>
        <translation>有 %1 個值無法按票據的要求填寫；未列印任何內容。</translation>
    </message>
    <message>
        <source>the payment-password device cannot be reached: %1; nothing was printed.</source>
        <translation>無法連接支付密碼器：%1；未列印任何內容。</translation>
    </message>
    <message>
        <source>the payment-password device answered %1 (%2); nothing was printed.</source>
        <translation>支付密碼器回傳 %1（%2）；未列印任何內容。</translation>
    </message>
    <message>
        <source>the payment-password control cannot be created in this process.</source>
        <translation>無法在此行程中建立支付密碼器控制項。</translation>
    </message>
    <message>
        <source>--rows needs row numbers and ranges such as 3,7-9 (as numbered in the file), not "%1".</source>
        <translation>--rows 需要列號和範圍，如 3,7-9（按檔案中的列號），而不是「%1」。</translation>
    </message>
    <message>
        <source>--rows %1 is outside the file's bill rows, %2 to %3.</source>
        <translation>--rows %1 超出了檔案中的票據列 %2 到 %3。</translation>
    </message>
    <message>
        <source>--rows %1 selects no bill row (the file's row %2 is blank).</source>
        <translation>--rows %1 沒有選中任何票據列（檔案的第 %2 列是空列）。</translation>
    </message>
    <message>
        <source>--rows goes with --csv.</source>
        <translation>--rows 須與 --csv 同用。</translation>
    </message>
    <message>
        <source>--port needs the device's COM port number, 1 to 255.</source>
        <translation>--port 需要支付密碼器的 COM 連接埠號，1 到 255。</translation>
    </message>
    <message>
        <source>--copies needs a number from 1 to %1.</source>
        <translation>--copies 需要 1 到 %1 之間的數。</translation>
    </message>
    <message>
        <source>row %1, area "%2"</source>
        <translation>第 %1 列，區域「%2」</translation>
    </message>
    <message>
        <source>area "%1"</source>
        <translation>區域「%1」</translation>
    </message>
    <message>
        <source>%1: %2 has %3, which no installed font can draw.</source>
        <translation>%1：%2 含有 %3，已安裝的字型都畫不出它。</translation>
    </message>
    <message>
        <source>%1: %2 has %3, which code page 936 cannot hold.</source>
        <translation>%1：%2 含有 %3，GBK 編碼中沒有它。</translation>
    </message>
    <message>
        <source>%1: %2 has %3, a control character that would print as nothing.</source>
        <translation>%1：%2 含有 %3，這是列印不出來的控制字元。</translation>
    </message>
    <message>
        <source>%1: %2 has %3, control characters that would print as nothing.</source>
        <translation>%1：%2 含有 %3，這些是列印不出來的控制字元。</translation>
    </message>
    <message>
        <source>%1: %2 needs %3 cells but the area has %4; its first characters would not print.</source>
        <translation>%1：%2 需要 %3 格，但該區域只有 %4 格；開頭的字元將列印不出來。</translation>
    </message>
    <message>
        <source>warning: %1: %2 does not fit even at 2 mm; only what fits is printed.</source>
        <translation>警告：%1：%2 縮到 2 公釐仍放不下；只列印放得下的部分。</translation>
    </message>
    <message>
        <source>%1: %2 does not fit even at 2 mm; only what fits is printed.</source>
        <translation>%1：%2 縮到 2 公釐仍放不下；只列印放得下的部分。</translation>
    </message>
    <message>
        <source>1 value has characters that would not print; nothing was printed.</source>
        <translation>有 1 個值含有列印不出來的字元；未列印任何內容。</translation>
    </message>
    <message>
        <source>%1 values have characters that would not print; nothing was printed.</source>
        <translation>有 %1 個值含有列印不出來的字元；未列印任何內容。</translation>
    </message>
    <message>
        <source>1 value overflows its area and --strict is given; nothing was printed.</source>
        <translation>有 1 個值超出其區域，且給出了 --strict；未列印任何內容。</translation>
    </message>
    <message>
        <source>%1 values overflow their areas and --strict is given; nothing was printed.</source>
        <translation>有 %1 個值超出其區域，且給出了 --strict；未列印任何內容。</translation>
    </message>
    <message>
        <source>printed on %1</source>
        <translation>已在 %1 上列印</translation>
    </message>
    <message>
        <source>correction %1 (%2).</source>
        <translation>校正 %1（%2）。</translation>
    </message>
    <message>
        <source>the calibration saved for printer "%1", with the command line's values</source>
        <translation>印表機「%1」儲存的校準，並採用命令列給出的值</translation>
    </message>
    <message>
        <source>the calibration saved for printer "%1"</source>
        <translation>印表機「%1」儲存的校準</translation>
    </message>
    <message>
        <source>no calibration is saved for printer "%1"</source>
        <translation>印表機「%1」沒有儲存的校準</translation>
    </message>
    <message>
        <source>the command line</source>
        <translation>命令列</translation>
    </message>
    <message>
        <source>no calibration</source>
        <translation>無校準</translation>
    </message>
    <message>
        <source>1 bill printed as one job.</source>
        <translation>1 張票據作為一個列印工作列印。</translation>
    </message>
    <message>
        <source>%1 bills printed as one job.</source>
        <translation>%1 張票據作為一個列印工作列印。</translation>
    </message>
    <message>
        <source>no calibration profile is saved for printer "%1" in %2.</source>
        <translation>%2 中沒有為印表機「%1」儲存的校準設定。</translation>
    </message>
    <message>
        <source>--left, --top, --ruler-h and --ruler-v go with --save.</source>
        <translation>--left、--top、--ruler-h 和 --ruler-v 須與 --save 同用。</translation>
    </message>
    <message>
        <source>--save needs both --left MM and --top MM.</source>
        <translation>--save 需要同時給出 --left 公釐 和 --top 公釐。</translation>
    </message>
    <message>
        <source>--save needs --printer NAME: calibration profiles are kept per printer.</source>
        <translation>--save 需要 --printer 名稱：校準設定按印表機儲存。</translation>
    </message>
    <message>
        <source>The input ended before the distances were given; nothing was saved.</source>
        <translation>輸入在給出距離之前結束；未儲存任何內容。</translation>
    </message>
    <message>
        <source>The template has no area "%1".</source>
        <translation>範本中沒有區域「%1」。</translation>
    </message>
    <message>
        <source>The batch file has no header row.</source>
        <translation>批次檔案沒有標題列。</translation>
    </message>
    <message>
        <source>The batch file has no bill rows after its header.</source>
        <translation>批次檔案的標題列之後沒有票據列。</translation>
    </message>
    <message>
        <source>row %1, column %2: the template has no area "%3".</source>
        <translation>第 %1 列第 %2 欄：範本中沒有區域「%3」。</translation>
    </message>
    <message>
        <source>row %1, column %2 has no area identifier.</source>
        <translation>第 %1 列第 %2 欄沒有區域編號。</translation>
    </message>
    <message>
        <source>Row %1 has %2 fields but the header has %3.</source>
        <translation>第 %1 列有 %2 個欄位，但標題列有 %3 個。</translation>
    </message>
    <message>
        <source>a command is needed: match, calc, register or unregister.</source>
        <translation>需要一個命令：match、calc、register 或 unregister。</translation>
    </message>
    <message>
        <source>--port goes only with match and calc.</source>
        <translation>--port 只能與 match 和 calc 同用。</translation>
    </message>
    <message>
        <source>%1 takes at most one library path.</source>
        <translation>%1 至多接受一個程式庫路徑。</translation>
    </message>
    <message>
        <source>cannot create KADENZ.KadenzCtrl.1 (%1)</source>
        <translation>無法建立 KADENZ.KadenzCtrl.1（%1）</translation>
    </message>
    <message>
        <source>SetParam failed.</source>
        <translation>SetParam 呼叫失敗。</translation>
    </message>
    <message>
        <source>%1 failed: %2.</source>
        <translation>%1 失敗：%2。</translation>
    </message>
    <message>
        <source>--system goes only with register and unregister.</source>
        <translation>--system 只能與 register 和 unregister 同用。</translation>
    </message>
    <message>
        <source>cannot open the script %1.</source>
        <translation>無法開啟指令碼 %1。</translation>
    </message>
    <message>
        <source>%1 has no type library (DllGetTypeLibrary: %2).</source>
        <translation>%1 沒有型別程式庫（DllGetTypeLibrary：%2）。</translation>
    </message>
    <message>
        <source>cannot load %1: %2.</source>
        <translation>無法載入 %1：%2。</translation>
    </message>
    <message>
        <source>cannot load %1: %2</source>
        <translation>無法載入 %1：%2</translation>
    </message>
    <message>
        <source>cannot create %1: %2.</source>
        <translation>無法建立 %1：%2。</translation>
    </message>
    <message>
        <source>--link needs a path.</source>
        <translation>--link 需要一個路徑。</translation>
    </message>
    <message>
        <source>--match needs 10 upper-case hexadecimal digits.</source>
        <translation>--match 需要 10 位大寫十六進位數字。</translation>
    </message>
    <message>
        <source>cannot use the script %1.</source>
        <translation>無法使用指令碼 %1。</translation>
    </message>
    <message>
        <source>%1: bad script line: %2</source>
        <translation>%1：指令碼列有誤：%2</translation>
    </message>
    <message>
        <source>cannot make a pseudo-terminal: %1.</source>
        <translation>無法建立虛擬終端機：%1。</translation>
    </message>
    <message>
        <source>cannot link %1: %2.</source>
        <translation>無法建立連結 %1：%2。</translation>
    </message>
    <message>
        <source>row %1, column %2 ("%3"): %4</source>
        <translation>第 %1 列第 %2 欄（「%3」）：%4</translation>
    </message>
    <message>
        <source>row %1: %2</source>
        <translation>第 %1 列：%2</translation>
    </message>
    <message>
        <source>the bill profile %1: %2</source>
        <translation>票據設定 %1：%2</translation>
    </message>
    <message>
        <source>%1; nothing was printed.</source>
        <translation>%1；未列印任何內容。</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>cannot create KADENZ.KadenzCtrl.1 (%1): %2; register libKadenz.so first</source>
        <translation>無法建立 KADENZ.KadenzCtrl.1（%1）：%2；請先註冊 libKadenz.so</translation>
    </message>
    <message>
        <source>cannot create KADENZ.KadenzCtrl.1 (%1): %2</source>
        <translation>無法建立 KADENZ.KadenzCtrl.1（%1）：%2</translation>
    </message>
    <message>
        <source>%1 is not registered in %2 or %3</source>
        <translation>%1 未在 %2 或 %3 中註冊</translation>
    </message>
    <message>
        <source>%1 is not registered in %2</source>
        <translation>%1 未在 %2 中註冊</translation>
    </message>
    <message>
        <source>Measure on the printed page, in millimetres:</source>
        <translation>請在列印出的校準頁上測量，單位為公釐：</translation>
    </message>
    <message>
        <source>  the vertical line's distance from the paper's left edge: </source>
        <translation>  直線到紙張左邊緣的距離：</translation>
    </message>
    <message>
        <source>  the horizontal line's distance from the paper's top edge: </source>
        <translation>  橫線到紙張上邊緣的距離：</translation>
    </message>
    <message>
        <source>  the length of the horizontal ruler, 200 mm when exact (Enter to skip): </source>
        <translation>  橫向尺規的長度，準確時為 200 公釐（按 Enter 略過）：</translation>
    </message>
    <message>
        <source>  the length of the vertical ruler, 80 mm when exact (Enter to skip): </source>
        <translation>  縱向尺規的長度，準確時為 80 公釐（按 Enter 略過）：</translation>
    </message>
    <message>
        <source>Please type a number of millimetres from %1 to %2.</source>
        <translation>請輸入 %1 到 %2 之間的公釐數。</translation>
    </message>
    <message>
        <source>%1: %2 (saved in %3)</source>
        <translation>%1：%2（已儲存到 %3）</translation>
    </message>
</context>
<context>
    <name>EngineMessages</name>
    <message>
        <source>%1 is not a template file.</source>
        <translation>%1 不是範本檔案。</translation>
    </message>
    <message>
        <source>The template file %1 cannot be opened: %2.</source>
        <translation>無法開啟範本檔案 %1：%2。</translation>
    </message>
    <message>
        <source>The template file %1 is not a regular file (it is a folder).</source>
        <translation>範本檔案 %1 不是一般檔案（它是資料夾）。</translation>
    </message>
    <message>
        <source>The template file %1 is not a regular file.</source>
        <translation>範本檔案 %1 不是一般檔案。</translation>
    </message>
    <message>
        <source>The template file %1 cannot be read: %2.</source>
        <translation>無法讀取範本檔案 %1：%2。</translation>
    </message>
    <message>
        <source>The template file is shorter than the length of its %1 block says.</source>
        <translation>範本檔案比其 %1 資料區塊宣告的長度短。</translation>
    </message>
    <message>
        <source>The template file holds no picture.</source>
        <translation>範本檔案中沒有底圖。</translation>
    </message>
    <message>
        <source>The template file's picture is damaged: %1</source>
        <translation>範本檔案的底圖已損壞：%1</translation>
    </message>
    <message>
        <source>The template's XML is not well-formed (%1).</source>
        <translation>範本的 XML 格式錯誤（%1）。</translation>
    </message>
    <message>
        <source>The template's XML has no template element.</source>
        <translation>範本的 XML 中沒有 template 元素。</translation>
    </message>
    <message>
        <source>The template has no picture, so it cannot be saved.</source>
        <translation>範本沒有底圖，無法儲存。</translation>
    </message>
    <message>
        <source>Printer "%1" did not accept the print job: %2.</source>
        <translation>印表機「%1」未接受列印工作：%2。</translation>
    </message>
    <message>
        <source>The print job could not be started on printer "%1".</source>
        <translation>無法在印表機「%1」上開始列印工作。</translation>
    </message>
    <message>
        <source>The print job could not be started on printer "%1": %2</source>
        <translation>無法在印表機「%1」上開始列印工作：%2</translation>
    </message>
    <message>
        <source>Printer "%1" cannot be opened.</source>
        <translation>無法開啟印表機「%1」。</translation>
    </message>
    <message>
        <source>No printer is installed.</source>
        <translation>未安裝印表機。</translation>
    </message>
    <message>
        <source>No printer is chosen.</source>
        <translation>未選擇印表機。</translation>
    </message>
    <message>
        <source>There is no printer named "%1" on this computer.</source>
        <translation>本機沒有名為「%1」的印表機。</translation>
    </message>
    <message>
        <source>The printer reports no page size.</source>
        <translation>印表機未回報紙張大小。</translation>
    </message>
    <message>
        <source>line %1: a carriage return inside the line; the profile's lines end with LF or CR LF, not CR alone.</source>
        <translation>第 %1 行：行中有歸位字元；票據設定的行以 LF 或 CR LF 結尾，不能只用 CR。</translation>
    </message>
    <message>
        <source>The area "%1" holds a control character; a name is one line of text.</source>
        <translation>區域名「%1」含有控制字元；名稱只能是一行文字。</translation>
    </message>
    <message>
        <source>The source "%1" holds a control character; a name is one line of text.</source>
        <translation>來源名「%1」含有控制字元；名稱只能是一行文字。</translation>
    </message>
    <message>
        <source>The area "%1" holds a character that code page 936 lacks, so no area can have it.</source>
        <translation>區域名「%1」含有 GBK 編碼中沒有的字元，任何區域都不能使用它。</translation>
    </message>
    <message>
        <source>The source "%1" holds a character that code page 936 lacks, so no area can have it.</source>
        <translation>來源名「%1」含有 GBK 編碼中沒有的字元，任何區域都不能使用它。</translation>
    </message>
    <message>
        <source>Area "%1" is derived twice.</source>
        <translation>區域「%1」被推導了兩次。</translation>
    </message>
    <message>
        <source>The password is set up twice.</source>
        <translation>支付密碼設定了兩次。</translation>
    </message>
    <message>
        <source>The port is given twice.</source>
        <translation>連接埠給出了兩次。</translation>
    </message>
    <message>
        <source>The port is a number from 1 to 255.</source>
        <translation>連接埠是 1 到 255 之間的數字。</translation>
    </message>
    <message>
        <source>Unknown entry "%1".</source>
        <translation>未知條目「%1」。</translation>
    </message>
    <message>
        <source>Cannot read %1: %2.</source>
        <translation>無法讀取 %1：%2。</translation>
    </message>
    <message>
        <source>Cannot write %1: %2.</source>
        <translation>無法寫入 %1：%2。</translation>
    </message>
    <message>
        <source>"%1": %2</source>
        <translation>「%1」：%2</translation>
    </message>
    <message>
        <source>area "%1": "%2" needs %3 cells but the area has %4.</source>
        <translation>區域「%1」：「%2」需要 %3 格，但該區域只有 %4 格。</translation>
    </message>
    <message>
        <source>The bill has no area or column "%1", and it is not a date.</source>
        <translation>票據中沒有名為「%1」的區域或欄，它也不是日期。</translation>
    </message>
    <message>
        <source>The bill has no area or column "%1".</source>
        <translation>票據中沒有名為「%1」的區域或欄。</translation>
    </message>
    <message>
        <source>The amount "%1" is negative.</source>
        <translation>金額「%1」為負數。</translation>
    </message>
    <message>
        <source>The amount "%1" has more than two decimals.</source>
        <translation>金額「%1」的小數超過兩位。</translation>
    </message>
    <message>
        <source>The amount "%1" is 10^12 yuan or more.</source>
        <translation>金額「%1」達到或超過一兆元。</translation>
    </message>
    <message>
        <source>The amount of %1 fen is outside 0 to 10^12 yuan.</source>
        <translation>%1 分的金額不在 0 至一兆元之間。</translation>
    </message>
    <message>
        <source>"%1" is not an amount.</source>
        <translation>「%1」不是金額。</translation>
    </message>
    <message>
        <source>"%1" is not a date: write it as 2026-02-10, 2026-2-10, 2026/2/10 or 2026年2月10日 (or today).</source>
        <translation>「%1」不是日期：請寫成 2026-02-10、2026-2-10、2026/2/10 或 2026年2月10日（或 today）。</translation>
    </message>
    <message>
        <source>"%1" is a number in scientific notation: Excel reformatted a long number and saved it without its last digits; in Excel format the column as Text (or as a number without decimals), check the numbers and save again.</source>
        <translation>「%1」是科學記號的數字：Excel 改寫了一個長數字，儲存時丟掉了它的末幾位；請在 Excel 中把該欄設為文字（或不帶小數的數字），核對數字後重新儲存。</translation>
    </message>
    <message>
        <source>the account "%1" is empty, which the payment-password device cannot take.</source>
        <translation>帳號「%1」為空，支付密碼器無法接受。</translation>
    </message>
    <message>
        <source>the account "%1" is not digits only, which the payment-password device cannot take.</source>
        <translation>帳號「%1」不全是數字，支付密碼器無法接受。</translation>
    </message>
    <message>
        <source>the account "%1" has more than %2 digits, which the payment-password device cannot take.</source>
        <translation>帳號「%1」超過 %2 位數字，支付密碼器無法接受。</translation>
    </message>
    <message>
        <source>the cheque number "%1" is empty, which the payment-password device cannot take.</source>
        <translation>支票號碼「%1」為空，支付密碼器無法接受。</translation>
    </message>
    <message>
        <source>the cheque number "%1" is not digits only, which the payment-password device cannot take.</source>
        <translation>支票號碼「%1」不全是數字，支付密碼器無法接受。</translation>
    </message>
    <message>
        <source>the cheque number "%1" has more than %2 digits, which the payment-password device cannot take.</source>
        <translation>支票號碼「%1」超過 %2 位數字，支付密碼器無法接受。</translation>
    </message>
    <message>
        <source>the service "%1" is not one ASCII letter, digit or sign, which the payment-password device cannot take.</source>
        <translation>業務類型「%1」不是一個 ASCII 字母、數字或符號，支付密碼器無法接受。</translation>
    </message>
    <message>
        <source>The date "%1" does not exist.</source>
        <translation>日期「%1」不存在。</translation>
    </message>
    <message>
        <source>%1: no port is set; give the device's COM port number (1 to 255)</source>
        <translation>%1：未設定連接埠；請給出支付密碼器的 COM 連接埠號（1 到 255）</translation>
    </message>
    <message>
        <source>%1: the serial port %2 was busy and is free now; try again</source>
        <translation>%1：序列埠 %2 剛才被佔用，現在已空閒；請重試</translation>
    </message>
    <message>
        <source>%1: %2; check that the device is plugged in and that %3 leads to its port (%4)</source>
        <translation>%1：%2；請檢查支付密碼器已插好，且 %3 指向它的連接埠（%4）</translation>
    </message>
    <message>
        <source>%1: %2; %3 must lead to the device's serial port (%4)</source>
        <translation>%1：%2；%3 必須指向支付密碼器的序列埠（%4）</translation>
    </message>
    <message>
        <source>%1: %2; close the program that holds it, or wait until it is done</source>
        <translation>%1：%2；請關閉佔用它的程式，或等它用完</translation>
    </message>
    <message>
        <source>%1 (%2): the device did not answer; check that it is switched on and connected to this port, and that %3 is the device's port</source>
        <translation>%1（%2）：支付密碼器沒有回應；請檢查它已開機並連接在此連接埠，且 %3 是它的連接埠</translation>
    </message>
    <message>
        <source>$%1 names it</source>
        <translation>由 $%1 指定</translation>
    </message>
    <message>
        <source>the port map %1 names it</source>
        <translation>由連接埠對應檔 %1 指定</translation>
    </message>
    <message>
        <source>no port map names it (%1 or %2: a line "%3 = /dev/ttyUSB0")</source>
        <translation>沒有連接埠對應檔指定它（%1 或 %2：寫一行 "%3 = /dev/ttyUSB0"）</translation>
    </message>
    <message>
        <source>COM%1: %2</source>
        <translation>COM%1：%2</translation>
    </message>
    <message>
        <source>the port names no device</source>
        <translation>該連接埠未對應任何裝置</translation>
    </message>
    <message>
        <source>there is no serial port %1</source>
        <translation>沒有序列埠 %1</translation>
    </message>
    <message>
        <source>the serial port %1 is in use by another program</source>
        <translation>序列埠 %1 正被其他程式佔用</translation>
    </message>
    <message>
        <source>%1 is not a serial port</source>
        <translation>%1 不是序列埠</translation>
    </message>
    <message>
        <source>no permission to open the serial port %1: the user must be a member of the group %2 (for example `sudo adduser $USER %3`, then log in again)</source>
        <translation>無權開啟序列埠 %1：使用者須屬於 %2 群組（例如執行 `sudo adduser $USER %3` 後重新登入）</translation>
    </message>
    <message>
        <source>the serial port %1 was busy and is free now</source>
        <translation>序列埠 %1 剛才被佔用，現在已空閒</translation>
    </message>
    <message>
        <source>cannot create KADENZ.KadenzCtrl.1 (%1); register libKadenz.so first</source>
        <translation>無法建立 KADENZ.KadenzCtrl.1（%1）；請先註冊 libKadenz.so</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>Cannot create a temporary file beside %1: %2.</source>
        <translation>無法在 %1 旁建立暫存檔：%2。</translation>
    </message>
    <message>
        <source>the bill profile %1</source>
        <translation>票據設定 %1</translation>
    </message>
    <message>
        <source>the printer profiles %1</source>
        <translation>印表機校準設定 %1</translation>
    </message>
    <message>
        <source>the registry file %1</source>
        <translation>註冊表檔案 %1</translation>
    </message>
    <message>
        <source>the template file %1</source>
        <translation>範本檔案 %1</translation>
    </message>
    <message>
        <source>the PNG file %1</source>
        <translation>PNG 檔案 %1</translation>
    </message>
    <message>
        <source>the PDF file %1</source>
        <translation>PDF 檔案 %1</translation>
    </message>
    <message>
        <source>the port map %1</source>
        <translation>連接埠對應檔 %1</translation>
    </message>
    <message>
        <source>it is a symbolic link to %1, which does not exist</source>
        <translation>它是指向 %1 的符號連結，而該目標不存在</translation>
    </message>
    <message>
        <source>it is larger than %1</source>
        <translation>它大於 %1</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>它是資料夾</translation>
    </message>
    <message>
        <source>it is a FIFO</source>
        <translation>它是具名管道</translation>
    </message>
    <message>
        <source>it is a character device</source>
        <translation>它是字元裝置</translation>
    </message>
    <message>
        <source>it is a block device</source>
        <translation>它是區塊裝置</translation>
    </message>
    <message>
        <source>it is a socket</source>
        <translation>它是通訊端</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>它不是一般檔案</translation>
    </message>
</context>
</TS>