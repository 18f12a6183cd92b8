<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="zh_TW">
<context>
    <name>BatchPanel</name>
    <message>
        <source>No file is imported.</source>
        <translation>尚未匯入檔案。</translation>
    </message>
    <message>
        <source>&amp;Import a file...</source>
        <translation>匯入檔案(&amp;I)...</translation>
    </message>
    <message>
        <source>Field</source>
        <translation>欄目</translation>
    </message>
    <message>
        <source>Column of the file</source>
        <translation>檔案中的欄</translation>
    </message>
    <message>
        <source>&amp;Check the rows</source>
        <translation>檢查各列(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Print the batch</source>
        <translation>批次列印(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <translation>繼續列印(&amp;R)</translation>
    </message>
    <message>
        <source>Bill type</source>
        <translation>票據類型</translation>
    </message>
    <message>
        <source>Cheque book</source>
        <translation>支票簿</translation>
    </message>
    <message>
        <source>File</source>
        <translation>檔案</translation>
    </message>
    <message>
        <source>Unfinished batches</source>
        <translation>未完成的批次</translation>
    </message>
    <message>
        <source>Import a batch</source>
        <translation>匯入批次資料</translation>
    </message>
    <message>
        <source>Tables (*.csv *.xlsx *.xls *.txt);;All files (*)</source>
        <translation>表格 (*.csv *.xlsx *.xls *.txt);;所有檔案 (*)</translation>
    </message>
    <message>
        <source>%1 (%2, %3 of %4 printed)</source>
        <translation>%1（%2，已列印 %3/%4）</translation>
    </message>
    <message>
        <source>The file cannot be imported: %1</source>
        <translation>無法匯入該檔案：%1</translation>
    </message>
    <message>
        <source>The file %1 has no rows below its header.</source>
        <translation>檔案 %1 在表頭下沒有資料列。</translation>
    </message>
    <message>
        <source>%1: %2 rows</source>
        <translation>%1：%2 列</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>（無）</translation>
    </message>
    <message>
        <source>Import a file first.</source>
        <translation>請先匯入檔案。</translation>
    </message>
    <message>
        <source>Row %1, column %2: %3</source>
        <translation>第 %1 列，「%2」欄：%3</translation>
    </message>
    <message>
        <source>Row %1: %2</source>
        <translation>第 %1 列：%2</translation>
    </message>
    <message>
        <source>Every row can be printed.</source>
        <translation>所有列均可列印。</translation>
    </message>
    <message>
        <source>%1 problems; nothing is printed until they are mended.</source>
        <translation>有 %1 個問題；改正之前不列印任何票據。</translation>
    </message>
    <message>
        <source>Choose a cheque book that has numbers left.</source>
        <translation>請選擇還有剩餘號碼的支票簿。</translation>
    </message>
    <message>
        <source>The batch %1 is not open.</source>
        <translation>批次 %1 未處於待列印狀態。</translation>
    </message>
    <message>
        <source>The batch is printed.</source>
        <translation>該批次已列印完畢。</translation>
    </message>
    <message>
        <source>Bills of the batch await an answer.</source>
        <translation>該批次有票據等待確認列印結果。</translation>
    </message>
    <message>
        <source>The cheque book %1 has %2 numbers left; the batch needs %3. Nothing was printed.</source>
        <translation>支票簿 %1 只剩 %2 個號碼，該批次需要 %3 個。沒有列印任何票據。</translation>
    </message>
    <message>
        <source>Row %1: %2 The batch stopped; resume it to print the rest.</source>
        <translation>第 %1 列：%2 批次列印已停止；請繼續列印其餘票據。</translation>
    </message>
    <message>
        <source>the printer refused the job: %1</source>
        <translation>印表機拒絕了列印工作：%1</translation>
    </message>
    <message>
        <source>The printer %1 refused the bill of row %2: %3. The number %4 was not used; the batch stopped.</source>
        <translation>印表機 %1 拒絕列印第 %2 列的票據：%3。號碼 %4 未被佔用；批次列印已停止。</translation>
    </message>
    <message>
        <source>The printer %1 refused the bill of row %2: %3. The number %4 is recorded as void; the batch stopped.</source>
        <translation>印表機 %1 拒絕列印第 %2 列的票據：%3。號碼 %4 已記為作廢；批次列印已停止。</translation>
    </message>
    <message>
        <source>Row %1 sent on number %2.</source>
        <translation>第 %1 列已按號碼 %2 送往印表機。</translation>
    </message>
    <message>
        <source>The batch is printed: %1 bills.</source>
        <translation>該批次已列印完畢：共 %1 張。</translation>
    </message>
    <message>
        <source>%1 of %2 bills of the batch are printed; resume it to print the rest.</source>
        <translation>該批次 %2 張中已列印 %1 張；請繼續列印其餘票據。</translation>
    </message>
    <message>
        <source>The bills numbered %1 to %2 (%3 bills) of the batch were sent to the printer. Did all of them come out right?</source>
        <translation>號碼 %1 至 %2 的票據（共 %3 張）已送往印表機。全部列印正確嗎？</translation>
    </message>
    <message>
        <source>Which number is the first that did not come out right? The bills before it are recorded as printed, it and those after it as spoiled, and the batch prints them again on the next numbers.</source>
        <translation>第一張列印錯誤的票據號碼是多少？之前的票據登記為已列印，該張及其後的票據登記為作廢（印壞），並按後續號碼重新列印。</translation>
    </message>
    <message>
        <source>"%1" is none of the numbers %2 to %3; those bills wait for an answer.</source>
        <translation>「%1」不是 %2 至 %3 中的號碼；這些票據仍等待確認。</translation>
    </message>
    <message>
        <source>did not come out right in batch %1</source>
        <translation>批次 %1 中列印錯誤</translation>
    </message>
</context>
<context>
    <name>BillDraftTr</name>
    <message>
        <source>Date of issue</source>
        <translation>出票日期</translation>
    </message>
    <message>
        <source>Service code</source>
        <translation>業務類型</translation>
    </message>
    <message>
        <source>%1 is empty.</source>
        <translation>%1 未填寫。</translation>
    </message>
</context>
<context>
    <name>BillFormTr</name>
    <message>
        <source>The template control %1 cannot be created (%2).</source>
        <translation>無法建立範本元件 %1（%2）。</translation>
    </message>
    <message>
        <source>The template control has no window.</source>
        <translation>範本元件沒有視窗。</translation>
    </message>
</context>
<context>
    <name>BillPanel</name>
    <message>
        <source>&amp;Print</source>
        <translation>列印(&amp;P)</translation>
    </message>
    <message>
        <source>Bill type</source>
        <translation>票據類型</translation>
    </message>
    <message>
        <source>Cheque book</source>
        <translation>支票簿</translation>
    </message>
    <message>
        <source>From the payee book</source>
        <translation>從收款人簿選擇</translation>
    </message>
    <message>
        <source>YYYY-MM-DD, empty: today</source>
        <translation>年-月-日，留空為今天</translation>
    </message>
    <message>
        <source>No bill type is chosen.</source>
        <translation>未選擇票據類型。</translation>
    </message>
    <message>
        <source>The payment password cannot be computed: %1</source>
        <translation>無法計算支付密碼：%1</translation>
    </message>
    <message>
        <source>Choose a cheque book that has numbers left.</source>
        <translation>請選擇還有剩餘號碼的支票簿。</translation>
    </message>
    <message>
        <source>the printer refused the job: %1</source>
        <translation>印表機拒絕了列印工作：%1</translation>
    </message>
    <message>
        <source>The printer %1 refused the bill: %2. The number %3 was not used.</source>
        <translation>印表機 %1 拒絕列印該票據：%2。號碼 %3 未被佔用。</translation>
    </message>
    <message>
        <source>The printer %1 refused the bill: %2. The number %3 is recorded as void.</source>
        <translation>印表機 %1 拒絕列印該票據：%2。號碼 %3 已記為作廢。</translation>
    </message>
    <message>
        <source>Did the bill number %1 come out right?</source>
        <translation>號碼為 %1 的票據列印正確嗎？</translation>
    </message>
    <message>
        <source>came out wrong</source>
        <translation>列印錯誤</translation>
    </message>
    <message>
        <source>A bill to %1 of the same amount and date was printed already. Print this one too?</source>
        <translation>已經給 %1 列印過金額和日期相同的票據。仍要列印這一張嗎？</translation>
    </message>
    <message>
        <source>The bill number %1 was printed and recorded.</source>
        <translation>號碼為 %1 的票據已列印並登記。</translation>
    </message>
    <message>
        <source>The number %1 was recorded as spoiled; printing again.</source>
        <translation>號碼 %1 已登記為作廢（印壞），正在重新列印。</translation>
    </message>
    <message>
        <source>%1 is not in the payee book. Save it?</source>
        <translation>收款人簿中沒有 %1。要儲存嗎？</translation>
    </message>
    <message>
        <source>There is no record %1.</source>
        <translation>沒有記錄 %1。</translation>
    </message>
    <message>
        <source>The number %1 was voided blank: there is no bill to print again.</source>
        <translation>號碼 %1 是空白作廢的，沒有可重新列印的票據。</translation>
    </message>
    <message>
        <source>The bill number %1 is filled in again; check it and print it on the next number.</source>
        <translation>號碼為 %1 的票據已重新填好；請核對後按下一號碼列印。</translation>
    </message>
    <message>
        <source>The bill number %1 was printed again as number %2. Record the number %1 as spoiled (destroy that cheque)?</source>
        <translation>號碼為 %1 的票據已重新列印為號碼 %2。是否把號碼 %1 登記為作廢（並銷毀該支票）？</translation>
    </message>
    <message>
        <source>printed again as number %1</source>
        <translation>已重新列印為號碼 %1</translation>
    </message>
</context>
<context>
    <name>BillPrintingTr</name>
    <message>
        <source>There is no bill type %1.</source>
        <translation>沒有票據類型 %1。</translation>
    </message>
    <message>
        <source>The template name %1 is not valid.</source>
        <translation>範本名稱 %1 無效。</translation>
    </message>
    <message>
        <source>The template %1 cannot be opened: %2</source>
        <translation>無法開啟範本 %1：%2</translation>
    </message>
    <message>
        <source>The payment-password control cannot be used: %1</source>
        <translation>無法使用支付密碼元件：%1</translation>
    </message>
    <message>
        <source>The payment-password device on port COM%1 did not give a password (%2). Check that it is plugged in and switched on, then print again; nothing was printed.</source>
        <translation>COM%1 埠上的支付密碼器沒有給出密碼（%2）。請檢查密碼器已連接並已開機，然後重新列印；本次沒有列印任何內容。</translation>
    </message>
    <message>
        <source>code %1</source>
        <translation>代碼 %1</translation>
    </message>
    <message>
        <source>The password area is empty; the bill is not printed.</source>
        <translation>密碼欄為空，票據不予列印。</translation>
    </message>
</context>
<context>
    <name>BooksPanel</name>
    <message>
        <source>Book</source>
        <translation>支票簿</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>帳號</translation>
    </message>
    <message>
        <source>First number</source>
        <translation>起始號碼</translation>
    </message>
    <message>
        <source>Sheets</source>
        <translation>張數</translation>
    </message>
    <message>
        <source>Next number</source>
        <translation>下一號碼</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>剩餘</translation>
    </message>
    <message>
        <source>&amp;Register the book</source>
        <translation>登記支票簿(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Void the next number...</source>
        <translation>作廢下一號碼(&amp;V)...</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名稱</translation>
    </message>
    <message>
        <source>Bill type</source>
        <translation>票據類型</translation>
    </message>
    <message>
        <source>used up</source>
        <translation>已用完</translation>
    </message>
    <message>
        <source>The cheque book %1 was registered.</source>
        <translation>支票簿 %1 已登記。</translation>
    </message>
    <message>
        <source>Why is the next number of %1 voided?</source>
        <translation>作廢 %1 的下一號碼的原因：</translation>
    </message>
    <message>
        <source>The number %1 was voided.</source>
        <translation>號碼 %1 已作廢。</translation>
    </message>
    <message>
        <source>%1 (account %2, next %3, %4 left)</source>
        <translation>%1（帳號 %2，下一號 %3，剩餘 %4 張）</translation>
    </message>
</context>
<context>
    <name>DeskWindow</name>
    <message>
        <source>Bill desk</source>
        <translation>票據列印台</translation>
    </message>
    <message>
        <source>&amp;Fill a bill</source>
        <translation>填寫票據(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Register</source>
        <translation>登記簿(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Cheque books</source>
        <translation>支票簿(&amp;C)</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <translation>目前操作員：%1</translation>
    </message>
    <message>
        <source>The bill number %1 to %2 (%3 yuan) was sent to the printer at %4, but the desk ended before you said how it came out. Is it on paper and right?</source>
        <translation>號碼為 %1、收款人為 %2（%3 元）的票據已於 %4 送往印表機，但程式在您確認列印結果前結束了。該票據已正確列印在紙上嗎？</translation>
    </message>
    <message>
        <source>not confirmed after the desk ended</source>
        <translation>程式結束後未確認</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>票據設定(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Batches</source>
        <translation>批次列印(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Payee book</source>
        <translation>收款人簿(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Operators</source>
        <translation>操作員(&amp;O)</translation>
    </message>
</context>
<context>
    <name>OperatorsPanel</name>
    <message>
        <source>Administrator</source>
        <translation>系統管理員</translation>
    </message>
    <message>
        <source>Sign-in name</source>
        <translation>登入名稱</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名稱</translation>
    </message>
    <message>
        <source>Rights</source>
        <translation>權限</translation>
    </message>
    <message>
        <source>State</source>
        <translation>狀態</translation>
    </message>
    <message>
        <source>&amp;Add the operator</source>
        <translation>新增操作員(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Disable / enable</source>
        <translation>停用 / 啟用(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Give a new first password</source>
        <translation>設定新的初始密碼(&amp;G)</translation>
    </message>
    <message>
        <source>First password</source>
        <translation>初始密碼</translation>
    </message>
    <message>
        <source>administrator</source>
        <translation>系統管理員</translation>
    </message>
    <message>
        <source>operator</source>
        <translation>操作員</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>已停用</translation>
    </message>
    <message>
        <source>active</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>%1 was added; the first password must be changed at the first sign-in.</source>
        <translation>已新增 %1；首次登入時必須修改初始密碼。</translation>
    </message>
    <message>
        <source>Choose an operator in the list first.</source>
        <translation>請先在清單中選擇操作員。</translation>
    </message>
    <message>
        <source>You cannot disable the account you are signed in with.</source>
        <translation>不能停用您目前登入的帳戶。</translation>
    </message>
    <message>
        <source>%1 is disabled.</source>
        <translation>%1 已停用。</translation>
    </message>
    <message>
        <source>%1 is enabled.</source>
        <translation>%1 已啟用。</translation>
    </message>
    <message>
        <source>%1 has a new first password, to be changed at the next sign-in.</source>
        <translation>%1 已設定新的初始密碼，下次登入時須修改。</translation>
    </message>
</context>
<context>
    <name>PayeesPanel</name>
    <message>
        <source>name, account or pinyin initials</source>
        <translation>名稱、帳號或拼音首字母</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名稱</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>帳號</translation>
    </message>
    <message>
        <source>Bank</source>
        <translation>開戶行</translation>
    </message>
    <message>
        <source>Remark</source>
        <translation>備註</translation>
    </message>
    <message>
        <source>&amp;Add as new</source>
        <translation>新增(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Save changes</source>
        <translation>儲存修改(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>刪除(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Import...</source>
        <translation>匯入(&amp;I)...</translation>
    </message>
    <message>
        <source>Import payees</source>
        <translation>匯入收款人</translation>
    </message>
    <message>
        <source>Tables (*.csv *.xlsx *.xls *.txt);;All files (*)</source>
        <translation>表格 (*.csv *.xlsx *.xls *.txt);;所有檔案 (*)</translation>
    </message>
    <message>
        <source>%1 was added to the payee book.</source>
        <translation>%1 已加入收款人簿。</translation>
    </message>
    <message>
        <source>Choose a payee in the list first.</source>
        <translation>請先在清單中選擇收款人。</translation>
    </message>
    <message>
        <source>%1 was saved.</source>
        <translation>%1 已儲存。</translation>
    </message>
    <message>
        <source>Delete %1 (account %2) from the payee book? Bills already printed keep the payee.</source>
        <translation>從收款人簿中刪除 %1（帳號 %2）嗎？已列印票據的收款人不受影響。</translation>
    </message>
    <message>
        <source>%1 was deleted from the payee book.</source>
        <translation>%1 已從收款人簿中刪除。</translation>
    </message>
    <message>
        <source>The file cannot be imported: %1</source>
        <translation>無法匯入該檔案：%1</translation>
    </message>
    <message>
        <source>The first row of %1 names no column of payees' names (名称, 收款人 or name).</source>
        <translation>%1 的第一列沒有收款人名稱欄（名称、收款人或 name）。</translation>
    </message>
    <message>
        <source>Row %1: %2</source>
        <translation>第 %1 列：%2</translation>
    </message>
    <message>
        <source>%1 payees imported, %2 already in the book, %3 rows refused.</source>
        <translation>已匯入 %1 個收款人，%2 個已在簿中，%3 列被拒絕。</translation>
    </message>
</context>
<context>
    <name>RegisterExportTr</name>
    <message>
        <source>awaiting an answer</source>
        <translation>待確認</translation>
    </message>
    <message>
        <source>printed</source>
        <translation>已列印</translation>
    </message>
    <message>
        <source>spoiled</source>
        <translation>印壞作廢</translation>
    </message>
    <message>
        <source>void</source>
        <translation>空白作廢</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>號碼</translation>
    </message>
    <message>
        <source>State</source>
        <translation>狀態</translation>
    </message>
    <message>
        <source>Payee</source>
        <translation>收款人</translation>
    </message>
    <message>
        <source>Payee's account</source>
        <translation>收款人帳號</translation>
    </message>
    <message>
        <source>Payee's bank</source>
        <translation>收款人開戶行</translation>
    </message>
    <message>
        <source>Amount (yuan)</source>
        <translation>金額（元）</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>日期</translation>
    </message>
    <message>
        <source>Purpose</source>
        <translation>用途</translation>
    </message>
    <message>
        <source>Cheque book</source>
        <translation>支票簿</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>操作員</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>印表機</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>時間</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>原因</translation>
    </message>
</context>
<context>
    <name>RegisterPanel</name>
    <message>
        <source>from YYYY-MM-DD</source>
        <translation>起始日期 年-月-日</translation>
    </message>
    <message>
        <source>to YYYY-MM-DD</source>
        <translation>截止日期 年-月-日</translation>
    </message>
    <message>
        <source>payee</source>
        <translation>收款人</translation>
    </message>
    <message>
        <source>amount from</source>
        <translation>金額下限</translation>
    </message>
    <message>
        <source>amount to</source>
        <translation>金額上限</translation>
    </message>
    <message>
        <source>number</source>
        <translation>號碼</translation>
    </message>
    <message>
        <source>operator</source>
        <translation>操作員</translation>
    </message>
    <message>
        <source>any state</source>
        <translation>全部狀態</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>查詢(&amp;S)</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>號碼</translation>
    </message>
    <message>
        <source>State</source>
        <translation>狀態</translation>
    </message>
    <message>
        <source>Payee</source>
        <translation>收款人</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>金額</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>日期</translation>
    </message>
    <message>
        <source>Purpose</source>
        <translation>用途</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>操作員</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>印表機</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>時間</translation>
    </message>
    <message>
        <source>A date is written YYYY-MM-DD, not "%1".</source>
        <translation>日期應寫作 年-月-日，而不是「%1」。</translation>
    </message>
    <message>
        <source>%1 records: %2 printed for %3 yuan, %4 spoiled, %5 void, %6 awaiting an answer</source>
        <translation>共 %1 筆記錄：已列印 %2 張，合計 %3 元；印壞 %4 張；作廢 %5 張；待確認 %6 張</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>匯出(&amp;E)...</translation>
    </message>
    <message>
        <source>Export the register</source>
        <translation>匯出登記簿</translation>
    </message>
    <message>
        <source>Excel workbook (*.xlsx);;CSV for Excel (*.csv)</source>
        <translation>Excel 活頁簿 (*.xlsx);;CSV 檔案 (*.csv)</translation>
    </message>
    <message>
        <source>Print &amp;again on the next number</source>
        <translation>按下一號碼重新列印(&amp;A)</translation>
    </message>
    <message>
        <source>The register cannot be exported: %1</source>
        <translation>無法匯出登記簿：%1</translation>
    </message>
    <message>
        <source>%1 records exported to %2.</source>
        <translation>已匯出 %1 筆記錄到 %2。</translation>
    </message>
</context>
<context>
    <name>RegisterTr</name>
    <message>
        <source>A cheque book needs a name.</source>
        <translation>支票簿需要名稱。</translation>
    </message>
    <message>
        <source>The first number "%1" is not 1 to %2 digits.</source>
        <translation>起始號碼「%1」不是 1 到 %2 位數字。</translation>
    </message>
    <message>
        <source>A cheque book has 1 to %1 sheets, not %2.</source>
        <translation>支票簿的張數應為 1 到 %1，而不是 %2。</translation>
    </message>
    <message>
        <source>The last number %1 has more digits than the first number %2.</source>
        <translation>最後一個號碼 %1 的位數多於起始號碼 %2。</translation>
    </message>
    <message>
        <source>A cheque book named %1 exists already.</source>
        <translation>名為 %1 的支票簿已存在。</translation>
    </message>
    <message>
        <source>The numbers %1 to %2 overlap the cheque book %3.</source>
        <translation>號碼 %1 至 %2 與支票簿 %3 重疊。</translation>
    </message>
    <message>
        <source>There is no cheque book %1.</source>
        <translation>沒有支票簿 %1。</translation>
    </message>
    <message>
        <source>The cheque book %1 is used up.</source>
        <translation>支票簿 %1 已用完。</translation>
    </message>
    <message>
        <source>The number %1 of the cheque book %2 was taken meanwhile; the next one is %3.</source>
        <translation>支票簿 %2 的號碼 %1 剛被佔用，下一號碼是 %3。</translation>
    </message>
    <message>
        <source>The number %1 of the cheque book %2 was taken meanwhile.</source>
        <translation>支票簿 %2 的號碼 %1 剛被佔用。</translation>
    </message>
    <message>
        <source>The record %1 is not waiting to be confirmed.</source>
        <translation>記錄 %1 不在待確認狀態。</translation>
    </message>
    <message>
        <source>Voiding a number needs a reason.</source>
        <translation>作廢號碼需要填寫原因。</translation>
    </message>
    <message>
        <source>The database %1 cannot be used: %2. It was left as it is; restore it from a backup or ask the administrator.</source>
        <translation>資料庫 %1 無法使用：%2。檔案未作任何變動；請從備份還原或聯絡管理員。</translation>
    </message>
    <message>
        <source>the file cannot be read (%1)</source>
        <translation>檔案無法讀取（%1）</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>檔案為空</translation>
    </message>
    <message>
        <source>the file is not a database</source>
        <translation>檔案不是資料庫</translation>
    </message>
    <message>
        <source>it is damaged (%1)</source>
        <translation>資料庫已損壞（%1）</translation>
    </message>
    <message>
        <source>it is not a database of this program</source>
        <translation>它不是本程式的資料庫</translation>
    </message>
    <message>
        <source>it was made by a newer release (schema %1; this release knows %2)</source>
        <translation>它由較新的版本建立（結構版本 %1，本版本支援 %2）</translation>
    </message>
    <message>
        <source>the table %1 is missing</source>
        <translation>缺少資料表 %1</translation>
    </message>
    <message>
        <source>it has no schema version</source>
        <translation>缺少結構版本</translation>
    </message>
    <message>
        <source>using it</source>
        <translation>使用時</translation>
    </message>
    <message>
        <source>The database %1 failed while %2: %3</source>
        <translation>資料庫 %1 在%2出錯：%3</translation>
    </message>
    <message>
        <source>The database %1 cannot start a transaction: %2</source>
        <translation>資料庫 %1 無法開始交易：%2</translation>
    </message>
    <message>
        <source>The database %1 cannot save the change: %2</source>
        <translation>資料庫 %1 無法儲存變更：%2</translation>
    </message>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation>無法建立資料夾 %1。</translation>
    </message>
    <message>
        <source>The workgroup file %1 cannot be made: %2</source>
        <translation>無法建立工作群組檔案 %1：%2</translation>
    </message>
    <message>
        <source>The template %1 cannot be copied into %2.</source>
        <translation>無法將範本 %1 複製到 %2。</translation>
    </message>
    <message>
        <source>The name or the password is wrong.</source>
        <translation>使用者名稱或密碼錯誤。</translation>
    </message>
    <message>
        <source>The account %1 is disabled.</source>
        <translation>帳戶 %1 已停用。</translation>
    </message>
    <message>
        <source>A password needs at least %1 characters.</source>
        <translation>密碼至少需要 %1 個字元。</translation>
    </message>
    <message>
        <source>There is no account %1.</source>
        <translation>沒有帳戶 %1。</translation>
    </message>
    <message>
        <source>An account needs a name.</source>
        <translation>帳戶需要名稱。</translation>
    </message>
    <message>
        <source>The account %1 exists already.</source>
        <translation>帳戶 %1 已存在。</translation>
    </message>
    <message>
        <source>A payee needs a name.</source>
        <translation>收款人需要名稱。</translation>
    </message>
    <message>
        <source>The payee %1 with the account %2 is in the book already.</source>
        <translation>帳號為 %2 的收款人 %1 已在收款人簿中。</translation>
    </message>
    <message>
        <source>The pinyin transliterator is not available (%1).</source>
        <translation>拼音轉換不可用（%1）。</translation>
    </message>
    <message>
        <source>The register %1 cannot take the rows of %2: %3</source>
        <translation>登記簿 %1 無法寫入 %2 的記錄：%3</translation>
    </message>
    <message>
        <source>The register %1 cannot take a row of %2: %3</source>
        <translation>登記簿 %1 無法寫入 %2 的一筆記錄：%3</translation>
    </message>
    <message>
        <source>"%1" is not postgresql://USER@HOST:PORT/DATABASE.</source>
        <translation>「%1」不是 postgresql://使用者@主機:連接埠/資料庫 形式。</translation>
    </message>
    <message>
        <source>The address of a register holds no password and no options: the password belongs in ~/.pgpass, options in a service.</source>
        <translation>登記簿位址中不能含密碼或選項：密碼應放在 ~/.pgpass 中，選項應放在服務檔案中。</translation>
    </message>
    <message>
        <source>There is no register %1.</source>
        <translation>沒有登記簿 %1。</translation>
    </message>
    <message>
        <source>%1 exists already; a register is copied into a new file only.</source>
        <translation>%1 已存在；登記簿只能複製到新檔案中。</translation>
    </message>
    <message>
        <source>The register %1 cannot be reached: %2</source>
        <translation>無法連線登記簿 %1：%2</translation>
    </message>
    <message>
        <source>The database %1 is not empty (it holds %2); a register is copied into an empty database only.</source>
        <translation>資料庫 %1 不是空的（其中有 %2）；登記簿只能複製到空資料庫中。</translation>
    </message>
    <message>
        <source>The registers %1 and %2 are of different schemas.</source>
        <translation>登記簿 %1 和 %2 的結構版本不同。</translation>
    </message>
    <message>
        <source>The copy of %1 has %2 rows, the register %3 has %4; nothing was saved.</source>
        <translation>%1 的副本有 %2 列，而登記簿 %3 有 %4 列；未儲存任何內容。</translation>
    </message>
    <message>
        <source>it holds tables of another program (%1)</source>
        <translation>其中有其他程式的資料表（%1）</translation>
    </message>
    <message>
        <source>The register's settings in %1 cannot be used: %2</source>
        <translation>%1 中的登記簿設定無法使用：%2</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>無法讀取該檔案</translation>
    </message>
    <message>
        <source>[Register] holds a password in clear. Remove it; the password belongs in the user's ~/.pgpass or a service file.</source>
        <translation>[Register] 中有明文密碼。請刪除它；密碼應放在使用者的 ~/.pgpass 或服務檔案中。</translation>
    </message>
    <message>
        <source>the driver "%1" is not known (SQLite or PostgreSQL)</source>
        <translation>未知的驅動程式「%1」（應為 SQLite 或 PostgreSQL）</translation>
    </message>
    <message>
        <source>the port "%1" is not 1 to 65535</source>
        <translation>連接埠「%1」不在 1 到 65535 之間</translation>
    </message>
    <message>
        <source>a PostgreSQL register needs a Service or a Database</source>
        <translation>PostgreSQL 登記簿需要指定 Service 或 Database</translation>
    </message>
    <message>
        <source>The register %1 cannot be reached: %2. Check the server, the [Register] settings in sysconfig.ini and the password in ~/.pgpass.</source>
        <translation>無法連線登記簿 %1：%2。請檢查伺服器、sysconfig.ini 中的 [Register] 設定以及 ~/.pgpass 中的密碼。</translation>
    </message>
    <message>
        <source>Qt's PostgreSQL driver is not installed (libqt6sql6-psql)</source>
        <translation>未安裝 Qt 的 PostgreSQL 驅動程式（libqt6sql6-psql）</translation>
    </message>
    <message>
        <source>%1 cannot be copied to %2.</source>
        <translation>無法把 %1 複製到 %2。</translation>
    </message>
    <message>
        <source>%1 holds an installation already; its updater upgrades it.</source>
        <translation>%1 中已有安裝；它由自己的升級程式升級。</translation>
    </message>
    <message>
        <source>The file %1 cannot be made.</source>
        <translation>無法建立檔案 %1。</translation>
    </message>
    <message>
        <source>The record %1 is not a printed bill.</source>
        <translation>記錄 %1 不是已列印的票據。</translation>
    </message>
</context>
<context>
    <name>SettingsPanel</name>
    <message>
        <source>Portrait</source>
        <translation>直向</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>橫向</translation>
    </message>
    <message>
        <source>At the left edge</source>
        <translation>靠左</translation>
    </message>
    <message>
        <source>At the right edge</source>
        <translation>靠右</translation>
    </message>
    <message>
        <source>Centred</source>
        <translation>置中</translation>
    </message>
    <message>
        <source>as the bill profile says</source>
        <translation>依票據設定</translation>
    </message>
    <message>
        <source>Offered for filling</source>
        <translation>可供填寫</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>儲存(&amp;S)</translation>
    </message>
    <message>
        <source>Bill type</source>
        <translation>票據類型</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>印表機</translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation>列印方向</translation>
    </message>
    <message>
        <source>Placement on a landscape page</source>
        <translation>橫向紙張上的位置</translation>
    </message>
    <message>
        <source>Move left by</source>
        <translation>向左移動</translation>
    </message>
    <message>
        <source>Move up by</source>
        <translation>向上移動</translation>
    </message>
    <message>
        <source>Password device port (COM)</source>
        <translation>密碼器連接埠（COM）</translation>
    </message>
    <message>
        <source>Saved.</source>
        <translation>已儲存。</translation>
    </message>
</context>
<context>
    <name>SignInDialog</name>
    <message>
        <source>Sign in to the bill desk</source>
        <translation>登入票據列印台</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>操作員</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>Choose a new password (at least 6 characters).</source>
        <translation>請設定新密碼（至少 6 個字元）。</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>新密碼</translation>
    </message>
    <message>
        <source>Repeat it</source>
        <translation>再次輸入</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>登入</translation>
    </message>
    <message>
        <source>The password of %1 must be replaced before the desk opens.</source>
        <translation>%1 的密碼必須先更換才能進入。</translation>
    </message>
    <message>
        <source>The two new passwords differ.</source>
        <translation>兩次輸入的新密碼不一致。</translation>
    </message>
    <message>
        <source>The new password must differ from the old one.</source>
        <translation>新密碼不能與舊密碼相同。</translation>
    </message>
</context>
</TS>