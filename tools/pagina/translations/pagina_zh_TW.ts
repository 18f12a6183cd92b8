<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>pagina</name>
    <message>
        <source>Usage: pagina COMMAND [ARGS...]</source>
        <translation>用法：pagina 命令 [引數...]</translation>
    </message>
    <message>
        <source>Template files and printing from the command line.</source>
        <translation>在命令列上處理模板檔案和列印。</translation>
    </message>
    <message>
        <source>Commands:</source>
        <translation>命令：</translation>
    </message>
    <message>
        <source>'pagina COMMAND --help' describes one command.</source>
        <translation>'pagina 命令 --help' 說明一個命令。</translation>
    </message>
    <message>
        <source>Usage:</source>
        <translation>用法：</translation>
    </message>
    <message>
        <source>a command is needed.</source>
        <translation>需要一個命令。</translation>
    </message>
    <message>
        <source>unknown command %1.</source>
        <translation>未知命令 %1。</translation>
    </message>
    <message>
        <source>Shows the bill profile of template FILE (FILE's name with the extension .bill),
after adding the derivations, password set-up and port given (--clear: starting
from an empty profile) and saving it. layout, proof and print apply the profile
to every bill; see docs/bill-profile.md. --printer, --landscape or --portrait and
--align keep the template's print settings, which print and calibrate use when
their command line does not give them.
</source>
        <translation>顯示模板 FILE 的票據配置（FILE 的檔名換成副檔名 .bill），
先加入所給的派生、密碼設定和埠（--clear：從空配置開始）並儲存。
layout、proof 和 print 對每張票據應用該配置；見 docs/bill-profile.md。
--printer、--landscape 或 --portrait 以及 --align 儲存範本的列印設定，print 和
calibrate 在命令列未給出時使用這些設定。
</translation>
    </message>
    <message>
        <source>Prints the calibration page: a vertical line 10 mm from the form's left edge
with an 80 mm ruler, a horizontal one 10 mm below its top with a 200 mm ruler.
With the template FILE the page is placed as its bills are: in landscape
--align (left unless given, as for print) moves it with the form (left: to the
bottom of the page; center: to the right end, centred vertically).
Where the command line gives no printer (--printer, --pdf), orientation (--landscape,
--portrait) or placement (--align), those kept in the template's bill profile apply
(pagina bill-profile FILE --printer NAME ...; the designer keeps them when it prints).
A positive --offset-h moves the print left, a positive --offset-v up (millimetres,
-1000 to 1000);
--scale-x and --scale-y (0.5 to 2) stretch the form about its top-left corner.
With --printer NAME the printer's calibration profile ($XDG_CONFIG_HOME/pagina/printers.json,
saved by 'pagina calibrate --save') gives the offsets and scales the command line does not.
--save (with --printer) then asks for the lines' distances from the paper's left
and top edges and, optionally, the rulers' measured lengths, and saves the
correction that puts the form where it belongs as the printer's profile. With
--left and --top (and --ruler-h, --ruler-v) nothing is printed: the distances
are those of a page printed with the correction in force now.
</source>
        <translation>列印校準頁：一條距版面左邊緣 10 毫米的豎線，帶 80 毫米標尺；一條距版面上邊緣
10 毫米的橫線，帶 200 毫米標尺。
給出範本 FILE 時，校準頁的位置與該範本的票據相同：橫向列印時，--align（未給出時
為 left，與 print 相同）使它隨版面移動（left：移到頁面底部；center：移到右端並
垂直置中）。
命令列未給出印表機（--printer、--pdf）、方向（--landscape、--portrait）或位置
（--align）時，使用範本的票據設定中儲存的設定（pagina bill-profile FILE --printer NAME
……；設計器列印時會儲存這些設定）。
--offset-h 為正時列印內容左移，--offset-v 為正時上移（毫米，-1000 到 1000）；
--scale-x 和 --scale-y（0.5 到 2）以版面左上角為基準拉伸版面。
使用 --printer NAME 時，命令列未給出的偏移和縮放取自該印表機的校準配置
（$XDG_CONFIG_HOME/pagina/printers.json，由 'pagina calibrate --save' 儲存）。
--save（須與 --printer 同用）隨後詢問兩條線到紙張左邊緣和上邊緣的距離，以及可選的
兩把標尺的實測長度，並把使版面落到正確位置的校正儲存為該印表機的配置。給出
--left 和 --top（以及 --ruler-h、--ruler-v）時不列印任何內容：這些距離取自一張
按當前校正列印的校準頁。
</translation>
    </message>
    <message>
        <source>Prints the date in capitals as a cheque requires (贰零贰陆年零壹月壹拾伍日); today is
the current local date. Dates may also be written 2026-2-10, 2026/2/10 or
2026年2月10日.
</source>
        <translation>按支票要求以大寫列印日期（贰零贰陆年零壹月壹拾伍日）；today 為本地當天日期。
日期也可寫成 2026-2-10、2026/2/10 或 2026年2月10日。
</translation>
    </message>
    <message>
        <source>Loads a template file through the engine and prints it as one JSON object:
id desc width height fontname fontsize file isdrawback isprintback picture
(the JPEG block's byte count) and areas, each with id desc type align left
top width height autowrap splitcount wordsperline linecount isprint fontname
fontsize. Exit status 0 when the file was read whole; 3 when it is damaged or
the key is wrong (what was read is still printed); 1 when it cannot be
opened or is shorter than its header says.</source>
        <translation>透過引擎讀入模板檔案，並以一個 JSON 物件列印：
id desc width height fontname fontsize file isdrawback isprintback picture
（JPEG 塊的位元組數）以及 areas，每個區域含 id desc type align left top width
height autowrap splitcount wordsperline linecount isprint fontname fontsize。
檔案完整讀入時退出狀態為 0；檔案損壞或金鑰錯誤時為 3（仍列印已讀到的內容）；
無法開啟或比檔案頭宣告的短時為 1。</translation>
    </message>
    <message>
        <source>Prints the amount in figures for split cells: ￥ and the amount in fen, at
least three digits (￥140950).
AMOUNT is in yuan: 1409.5, 1,409.50, ¥1409.50, ￥1409.50 or 1409 (at most two decimals,
below 10^12 yuan).
</source>
        <translation>以小寫金額列印，用於分格區域：￥ 和以分計的金額，至少三位數字（￥140950）。
AMOUNT 以元為單位：1409.5、1,409.50、¥1409.50、￥1409.50 或 1409（最多兩位小數，
低於 10^12 元）。
</translation>
    </message>
    <message>
        <source>Lays the template's areas out at the printer's resolution (--dpi N: the
virtual A4 printer at N dpi) and prints {"areas": [{id, fontheight, lines,
overflow}]}; overflow is true when nothing fit down to 2 mm.
--set ID=VALUE gives the area ID its value (UTF-8); repeat it for more areas.
--derive TARGET=KIND:SOURCE (repeatable) fills area TARGET with the amount in capitals
(words), the amount in figures for split cells (figures) or the date in capitals (date)
of the value of area or column SOURCE as given (a date: source may also be YYYY-MM-DD or
today). The bill profile beside the template (its name with .bill; --bill-profile FILE
for another) adds its derivations; see pagina bill-profile.
</source>
        <translation>按印表機解析度排版模板的各區域（--dpi N：N dpi 的虛擬 A4 印表機），並列印
{"areas": [{id, fontheight, lines, overflow}]}；當縮小到 2 毫米仍放不下時 overflow 為 true。
--set ID=VALUE 為區域 ID 賦值（UTF-8）；多個區域請重複此選項。
--derive TARGET=KIND:SOURCE（可重複）用區域或列 SOURCE 的原值填寫區域 TARGET：
金額大寫（words）、分格用的小寫金額（figures）或日期大寫（date）（date: 的來源也可以是
YYYY-MM-DD 或 today）。模板旁的票據配置（同名、副檔名 .bill；另用 --bill-profile FILE
指定）加入其派生；見 pagina bill-profile。
</translation>
    </message>
    <message>
        <source>Builds a template file from an XML text and a JPEG picture, both stored as
given. Without --key the XML is enciphered with the built-in key (key marker
123434) or, where $PAGINA_TEMPLATE_KEY sets a site key, with that key (key
marker 1234123); with --key it is enciphered with KEY (key marker 1234123).
OUT is replaced as a
whole. Exit status 0 when written, 1 when a file cannot be read or written.</source>
        <translation>由一段 XML 文字和一張 JPEG 圖片生成模板檔案，二者原樣儲存。不帶 --key 時 XML
用內建金鑰加密（金鑰標記 123434），若 $PAGINA_TEMPLATE_KEY 設有站點金鑰則用該金鑰
（金鑰標記 1234123）；帶 --key 時用 KEY 加密（金鑰標記 1234123）。OUT 整體替換。
寫入成功時退出狀態為 0，檔案無法讀取或寫入時為 1。</translation>
    </message>
    <message>
        <source>Prints the filled template on a printer, or with --pdf on the virtual printer
(A4, zero physical offsets, 600 dpi unless --dpi) into OUT. --csv prints one
page per row of VALUES.csv (header row: area identifiers; UTF-8 or GB18030)
as one job, each row over the --set values.
A positive --offset-h moves the print left, a positive --offset-v up (millimetres,
-1000 to 1000);
--scale-x and --scale-y (0.5 to 2) stretch the form about its top-left corner.
With --printer NAME the printer's calibration profile ($XDG_CONFIG_HOME/pagina/printers.json,
saved by 'pagina calibrate --save') gives the offsets and scales the command line does not.
--align places the form on a landscape page.
Where the command line gives no printer (--printer, --pdf), orientation (--landscape,
--portrait) or placement (--align), those kept in the template's bill profile apply
(pagina bill-profile FILE --printer NAME ...; the designer keeps them when it prints).
Before printing, every value is checked: a character that no installed font can
draw, that code page 936 lacks, or a control character (a NUL, line break, tab,
...) stops the print (status 4), naming the area, value and code point; an area whose value does not fit even at 2 mm is a warning on stderr,
and stops the print with --strict (status 4).
--set ID=VALUE gives the area ID its value (UTF-8); repeat it for more areas.
--derive TARGET=KIND:SOURCE (repeatable) fills area TARGET with the amount in capitals
(words), the amount in figures for split cells (figures) or the date in capitals (date)
of the value of area or column SOURCE as given (a date: source may also be YYYY-MM-DD or
today). The bill profile beside the template (its name with .bill; --bill-profile FILE
for another) adds its derivations; see pagina bill-profile.
--password TARGET:ACCOUNT,SERVICE,DATE,CHECKNO,AMOUNT with --port N fills area TARGET
with the payment password from the device (every bill's before anything prints).
--rows 57-80 or 3,7-9 prints only those rows of --csv (numbered as in the file);
--copies N prints N copies of each bill in the same job.
</source>
        <translation>在印表機上列印已填寫的模板，或用 --pdf 在虛擬印表機（A4，物理偏移為零，除非給出
--dpi 否則 600 dpi）上列印到 OUT。--csv 把 VALUES.csv 的每一行列印為一頁（首行：區域
標識；UTF-8 或 GB18030），合為一個列印作業，每行的值覆蓋 --set 的值。
--offset-h 為正時列印內容左移，--offset-v 為正時上移（毫米，-1000 到 1000）；
--scale-x 和 --scale-y（0.5 到 2）以版面左上角為基準拉伸版面。
使用 --printer NAME 時，命令列未給出的偏移和縮放取自該印表機的校準配置
（$XDG_CONFIG_HOME/pagina/printers.json，由 'pagina calibrate --save' 儲存）。
--align 決定版面在橫向紙張上的位置。
命令列未給出印表機（--printer、--pdf）、方向（--landscape、--portrait）或位置
（--align）時，使用範本的票據設定中儲存的設定（pagina bill-profile FILE --printer NAME
……；設計器列印時會儲存這些設定）。
列印前檢查每個值：任何已安裝字型都畫不出的字元、內碼表 936 沒有的字元或控制字元
（NUL、換行、製表符……）都會停止列印（狀態 4），並指出區域、值和碼位；縮小到 2 毫米
仍放不下的區域在標準錯誤上給出警告，帶 --strict 時停止列印（狀態 4）。
--set ID=VALUE 為區域 ID 賦值（UTF-8）；多個區域請重複此選項。
--derive TARGET=KIND:SOURCE（可重複）用區域或列 SOURCE 的原值填寫區域 TARGET：
金額大寫（words）、分格用的小寫金額（figures）或日期大寫（date）（date: 的來源也可以是
YYYY-MM-DD 或 today）。模板旁的票據配置（同名、副檔名 .bill；另用 --bill-profile FILE
指定）加入其派生；見 pagina bill-profile。
--password TARGET:ACCOUNT,SERVICE,DATE,CHECKNO,AMOUNT 與 --port N 一起，用支付密碼器
算出的支付密碼填寫區域 TARGET（在列印任何內容之前算出每張票據的密碼）。
--rows 57-80 或 3,7-9 只打印 --csv 中的這些行（按檔案中的行號）；
--copies N 在同一作業中把每張票據列印 N 份。
</translation>
    </message>
    <message>
        <source>Lists the installed printers with their resolution and physical offsets, and
the calibration saved for each ('pagina calibrate --save').
</source>
        <translation>列出已安裝的印表機及其解析度和物理偏移，以及各自儲存的校準
（'pagina calibrate --save'）。
</translation>
    </message>
    <message>
        <source>Draws the filled template over its background picture with every area's frame
(gray dashes: areas that are not printed) on an A4 page at paper size, with
the offsets applied: a PDF (600 dpi unless --dpi) or a PNG (150 dpi unless
--dpi). --profile NAME takes printer NAME's saved calibration profile (which
must exist).
A positive --offset-h moves the print left, a positive --offset-v up (millimetres,
-1000 to 1000);
--scale-x and --scale-y (0.5 to 2) stretch the form about its top-left corner.
--set ID=VALUE gives the area ID its value (UTF-8); repeat it for more areas.
--derive TARGET=KIND:SOURCE (repeatable) fills area TARGET with the amount in capitals
(words), the amount in figures for split cells (figures) or the date in capitals (date)
of the value of area or column SOURCE as given (a date: source may also be YYYY-MM-DD or
today). The bill profile beside the template (its name with .bill; --bill-profile FILE
for another) adds its derivations; see pagina bill-profile.
</source>
        <translation>在 A4 紙上按實際尺寸把已填寫的模板畫在其底圖上，並畫出每個區域的邊框（灰色虛線：
不列印的區域），應用偏移：輸出 PDF（除非給出 --dpi 否則 600 dpi）或 PNG（除非給出
--dpi 否則 150 dpi）。--profile NAME 使用印表機 NAME 已儲存的校準配置（必須存在）。
--offset-h 為正時列印內容左移，--offset-v 為正時上移（毫米，-1000 到 1000）；
--scale-x 和 --scale-y（0.5 到 2）以版面左上角為基準拉伸版面。
--set ID=VALUE 為區域 ID 賦值（UTF-8）；多個區域請重複此選項。
--derive TARGET=KIND:SOURCE（可重複）用區域或列 SOURCE 的原值填寫區域 TARGET：
金額大寫（words）、分格用的小寫金額（figures）或日期大寫（date）（date: 的來源也可以是
YYYY-MM-DD 或 today）。模板旁的票據配置（同名、副檔名 .bill；另用 --bill-profile FILE
指定）加入其派生；見 pagina bill-profile。
</translation>
    </message>
    <message>
        <source>Draws the template as the design view shows it (values, and the background
when isdrawback) into a PNG; without --size at 96 pixels per inch.
--set ID=VALUE gives the area ID its value (UTF-8); repeat it for more areas.
</source>
        <translation>按設計檢視的顯示把模板（值，以及 isdrawback 時的底圖）畫成 PNG；不帶 --size 時
為每英寸 96 畫素。
--set ID=VALUE 為區域 ID 賦值（UTF-8）；多個區域請重複此選項。
</translation>
    </message>
    <message>
        <source>Loads IN through the engine and saves it to OUT (key marker 123434 and the
built-in key, or 1234123 and the site key where $PAGINA_TEMPLATE_KEY is set;
the picture's bytes unchanged). OUT is replaced as a
whole, or not at all. Exit status 0 when saved; 3 when IN is damaged or the
key is wrong (nothing is written); 1 when a file cannot be read or written.</source>
        <translation>透過引擎讀入 IN 並儲存到 OUT（金鑰標記 123434 和內建金鑰；設有
$PAGINA_TEMPLATE_KEY 時為 1234123 和站點金鑰；圖片位元組不變）。OUT 整體替換，或完全
不動。儲存成功時退出狀態為 0；IN 損壞或金鑰錯誤時為 3（不寫入任何內容）；檔案無法
讀取或寫入時為 1。</translation>
    </message>
    <message>
        <source>Writes the deciphered XML text of a template file to OUT ("-" or no --xml
and no --picture: the standard output) and the picture's JPEG bytes to the
--picture OUT. A file with key marker 1234123 needs --key or the site key
($PAGINA_TEMPLATE_KEY) it was saved with. Exit status 0
when written; 3 when the deciphered text is not a readable template (a wrong
key or a damaged file; it is still written); 1 when the file cannot be read
or its header is wrong.</source>
        <translation>把模板檔案解密後的 XML 文字寫到 OUT（"-" 或既無 --xml 也無 --picture：標準輸出），
把圖片的 JPEG 位元組寫到 --picture OUT。金鑰標記為 1234123 的檔案需要儲存時所用的
--key 或站點金鑰（$PAGINA_TEMPLATE_KEY）。寫入成功時退出狀態為 0；解密後的文字不是
可讀的模板（金鑰錯誤或檔案損壞；仍會寫出）時為 3；檔案無法讀取或檔案頭錯誤時為 1。</translation>
    </message>
    <message>
        <source>Prints the amount in capitals as a cheque requires (人民币壹仟肆佰零玖元伍角).
A zero 万 or 元 digit between written digits is always written as 零.
AMOUNT is in yuan: 1409.5, 1,409.50, ¥1409.50, ￥1409.50 or 1409 (at most two decimals,
below 10^12 yuan).
</source>
        <translation>按支票要求以大寫列印金額（人民币壹仟肆佰零玖元伍角）。
兩個寫出的數字之間為零的萬位或元位總是寫作 零。
AMOUNT 以元為單位：1409.5、1,409.50、¥1409.50、￥1409.50 或 1409（最多兩位小數，
低於 10^12 元）。
</translation>
    </message>
</context>
</TS>
