<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>pagina</name>
    <message>
        <source>Usage: pagina COMMAND [ARGS...]</source>
        <translation>用法：pagina 命令 [参数...]</translation>
    </message>
    <message>
        <source>Template files and printing from the command line.</source>
        <translation>在命令行上处理模板文件和打印。</translation>
    </message>
    <message>
        <source>Commands:</source>
        <translation>命令：</translation>
    </message>
    <message>
        <source>'pagina COMMAND --help' describes one command.</source>
        <translation>'pagina 命令 --help' 说明一个命令。</translation>
    </message>
    <message>
        <source>Usage:</source>
        <translation>用法：</translation>
    </message>
    <message>
        <source>a command is needed.</source>
        <translation>需要一个命令。</translation>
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
        <translation>显示模板 FILE 的票据配置（FILE 的文件名换成扩展名 .bill），
先加入所给的派生、密码设置和端口（--clear：从空配置开始）并保存。
layout、proof 和 print 对每张票据应用该配置；见 docs/bill-profile.md。
--printer、--landscape 或 --portrait 以及 --align 保存模板的打印设置，print 和
calibrate 在命令行未给出时使用这些设置。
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
        <translation>打印校准页：一条距版面左边缘 10 毫米的竖线，带 80 毫米标尺；一条距版面上边缘
10 毫米的横线，带 200 毫米标尺。
给出模板 FILE 时，校准页的位置与该模板的票据相同：横向打印时，--align（未给出时
为 left，与 print 相同）使它随版面移动（left：移到页面底部；center：移到右端并
垂直居中）。
命令行未给出打印机（--printer、--pdf）、方向（--landscape、--portrait）或位置
（--align）时，使用模板的票据配置中保存的设置（pagina bill-profile FILE --printer NAME
……；设计器打印时会保存这些设置）。
--offset-h 为正时打印内容左移，--offset-v 为正时上移（毫米，-1000 到 1000）；
--scale-x 和 --scale-y（0.5 到 2）以版面左上角为基准拉伸版面。
使用 --printer NAME 时，命令行未给出的偏移和缩放取自该打印机的校准配置
（$XDG_CONFIG_HOME/pagina/printers.json，由 'pagina calibrate --save' 保存）。
--save（须与 --printer 同用）随后询问两条线到纸张左边缘和上边缘的距离，以及可选的
两把标尺的实测长度，并把使版面落到正确位置的校正保存为该打印机的配置。给出
--left 和 --top（以及 --ruler-h、--ruler-v）时不打印任何内容：这些距离取自一张
按当前校正打印的校准页。
</translation>
    </message>
    <message>
        <source>Prints the date in capitals as a cheque requires (贰零贰陆年零壹月壹拾伍日); today is
the current local date. Dates may also be written 2026-2-10, 2026/2/10 or
2026年2月10日.
</source>
        <translation>按支票要求以大写打印日期（贰零贰陆年零壹月壹拾伍日）；today 为本地当天日期。
日期也可写成 2026-2-10、2026/2/10 或 2026年2月10日。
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
        <translation>通过引擎读入模板文件，并以一个 JSON 对象打印：
id desc width height fontname fontsize file isdrawback isprintback picture
（JPEG 块的字节数）以及 areas，每个区域含 id desc type align left top width
height autowrap splitcount wordsperline linecount isprint fontname fontsize。
文件完整读入时退出状态为 0；文件损坏或密钥错误时为 3（仍打印已读到的内容）；
无法打开或比文件头声明的短时为 1。</translation>
    </message>
    <message>
        <source>Prints the amount in figures for split cells: ￥ and the amount in fen, at
least three digits (￥140950).
AMOUNT is in yuan: 1409.5, 1,409.50, ¥1409.50, ￥1409.50 or 1409 (at most two decimals,
below 10^12 yuan).
</source>
        <translation>以小写金额打印，用于分格区域：￥ 和以分计的金额，至少三位数字（￥140950）。
AMOUNT 以元为单位：1409.5、1,409.50、¥1409.50、￥1409.50 或 1409（最多两位小数，
低于 10^12 元）。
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
        <translation>按打印机分辨率排版模板的各区域（--dpi N：N dpi 的虚拟 A4 打印机），并打印
{"areas": [{id, fontheight, lines, overflow}]}；当缩小到 2 毫米仍放不下时 overflow 为 true。
--set ID=VALUE 为区域 ID 赋值（UTF-8）；多个区域请重复此选项。
--derive TARGET=KIND:SOURCE（可重复）用区域或列 SOURCE 的原值填写区域 TARGET：
金额大写（words）、分格用的小写金额（figures）或日期大写（date）（date: 的来源也可以是
YYYY-MM-DD 或 today）。模板旁的票据配置（同名、扩展名 .bill；另用 --bill-profile FILE
指定）加入其派生；见 pagina bill-profile。
</translation>
    </message>
    <message>
        <source>Builds a template file from an XML text and a JPEG picture, both stored as
given. Without --key the XML is enciphered with the built-in key (key marker
123434) or, where $PAGINA_TEMPLATE_KEY sets a site key, with that key (key
marker 1234123); with --key it is enciphered with KEY (key marker 1234123).
OUT is replaced as a
whole. Exit status 0 when written, 1 when a file cannot be read or written.</source>
        <translation>由一段 XML 文本和一张 JPEG 图片生成模板文件，二者原样保存。不带 --key 时 XML
用内置密钥加密（密钥标记 123434），若 $PAGINA_TEMPLATE_KEY 设有站点密钥则用该密钥
（密钥标记 1234123）；带 --key 时用 KEY 加密（密钥标记 1234123）。OUT 整体替换。
写入成功时退出状态为 0，文件无法读取或写入时为 1。</translation>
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
        <translation>在打印机上打印已填写的模板，或用 --pdf 在虚拟打印机（A4，物理偏移为零，除非给出
--dpi 否则 600 dpi）上打印到 OUT。--csv 把 VALUES.csv 的每一行打印为一页（首行：区域
标识；UTF-8 或 GB18030），合为一个打印作业，每行的值覆盖 --set 的值。
--offset-h 为正时打印内容左移，--offset-v 为正时上移（毫米，-1000 到 1000）；
--scale-x 和 --scale-y（0.5 到 2）以版面左上角为基准拉伸版面。
使用 --printer NAME 时，命令行未给出的偏移和缩放取自该打印机的校准配置
（$XDG_CONFIG_HOME/pagina/printers.json，由 'pagina calibrate --save' 保存）。
--align 决定版面在横向纸张上的位置。
命令行未给出打印机（--printer、--pdf）、方向（--landscape、--portrait）或位置
（--align）时，使用模板的票据配置中保存的设置（pagina bill-profile FILE --printer NAME
……；设计器打印时会保存这些设置）。
打印前检查每个值：任何已安装字体都画不出的字符、代码页 936 没有的字符或控制字符
（NUL、换行、制表符……）都会停止打印（状态 4），并指出区域、值和码位；缩小到 2 毫米
仍放不下的区域在标准错误上给出警告，带 --strict 时停止打印（状态 4）。
--set ID=VALUE 为区域 ID 赋值（UTF-8）；多个区域请重复此选项。
--derive TARGET=KIND:SOURCE（可重复）用区域或列 SOURCE 的原值填写区域 TARGET：
金额大写（words）、分格用的小写金额（figures）或日期大写（date）（date: 的来源也可以是
YYYY-MM-DD 或 today）。模板旁的票据配置（同名、扩展名 .bill；另用 --bill-profile FILE
指定）加入其派生；见 pagina bill-profile。
--password TARGET:ACCOUNT,SERVICE,DATE,CHECKNO,AMOUNT 与 --port N 一起，用支付密码器
算出的支付密码填写区域 TARGET（在打印任何内容之前算出每张票据的密码）。
--rows 57-80 或 3,7-9 只打印 --csv 中的这些行（按文件中的行号）；
--copies N 在同一作业中把每张票据打印 N 份。
</translation>
    </message>
    <message>
        <source>Lists the installed printers with their resolution and physical offsets, and
the calibration saved for each ('pagina calibrate --save').
</source>
        <translation>列出已安装的打印机及其分辨率和物理偏移，以及各自保存的校准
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
        <translation>在 A4 纸上按实际尺寸把已填写的模板画在其底图上，并画出每个区域的边框（灰色虚线：
不打印的区域），应用偏移：输出 PDF（除非给出 --dpi 否则 600 dpi）或 PNG（除非给出
--dpi 否则 150 dpi）。--profile NAME 使用打印机 NAME 已保存的校准配置（必须存在）。
--offset-h 为正时打印内容左移，--offset-v 为正时上移（毫米，-1000 到 1000）；
--scale-x 和 --scale-y（0.5 到 2）以版面左上角为基准拉伸版面。
--set ID=VALUE 为区域 ID 赋值（UTF-8）；多个区域请重复此选项。
--derive TARGET=KIND:SOURCE（可重复）用区域或列 SOURCE 的原值填写区域 TARGET：
金额大写（words）、分格用的小写金额（figures）或日期大写（date）（date: 的来源也可以是
YYYY-MM-DD 或 today）。模板旁的票据配置（同名、扩展名 .bill；另用 --bill-profile FILE
指定）加入其派生；见 pagina bill-profile。
</translation>
    </message>
    <message>
        <source>Draws the template as the design view shows it (values, and the background
when isdrawback) into a PNG; without --size at 96 pixels per inch.
--set ID=VALUE gives the area ID its value (UTF-8); repeat it for more areas.
</source>
        <translation>按设计视图的显示把模板（值，以及 isdrawback 时的底图）画成 PNG；不带 --size 时
为每英寸 96 像素。
--set ID=VALUE 为区域 ID 赋值（UTF-8）；多个区域请重复此选项。
</translation>
    </message>
    <message>
        <source>Loads IN through the engine and saves it to OUT (key marker 123434 and the
built-in key, or 1234123 and the site key where $PAGINA_TEMPLATE_KEY is set;
the picture's bytes unchanged). OUT is replaced as a
whole, or not at all. Exit status 0 when saved; 3 when IN is damaged or the
key is wrong (nothing is written); 1 when a file cannot be read or written.</source>
        <translation>通过引擎读入 IN 并保存到 OUT（密钥标记 123434 和内置密钥；设有
$PAGINA_TEMPLATE_KEY 时为 1234123 和站点密钥；图片字节不变）。OUT 整体替换，或完全
不动。保存成功时退出状态为 0；IN 损坏或密钥错误时为 3（不写入任何内容）；文件无法
读取或写入时为 1。</translation>
    </message>
    <message>
        <source>Writes the deciphered XML text of a template file to OUT ("-" or no --xml
and no --picture: the standard output) and the picture's JPEG bytes to the
--picture OUT. A file with key marker 1234123 needs --key or the site key
($PAGINA_TEMPLATE_KEY) it was saved with. Exit status 0
when written; 3 when the deciphered text is not a readable template (a wrong
key or a damaged file; it is still written); 1 when the file cannot be read
or its header is wrong.</source>
        <translation>把模板文件解密后的 XML 文本写到 OUT（"-" 或既无 --xml 也无 --picture：标准输出），
把图片的 JPEG 字节写到 --picture OUT。密钥标记为 1234123 的文件需要保存时所用的
--key 或站点密钥（$PAGINA_TEMPLATE_KEY）。写入成功时退出状态为 0；解密后的文本不是
可读的模板（密钥错误或文件损坏；仍会写出）时为 3；文件无法读取或文件头错误时为 1。</translation>
    </message>
    <message>
        <source>Prints the amount in capitals as a cheque requires (人民币壹仟肆佰零玖元伍角).
A zero 万 or 元 digit between written digits is always written as 零.
AMOUNT is in yuan: 1409.5, 1,409.50, ¥1409.50, ￥1409.50 or 1409 (at most two decimals,
below 10^12 yuan).
</source>
        <translation>按支票要求以大写打印金额（人民币壹仟肆佰零玖元伍角）。
两个写出的数字之间为零的万位或元位总是写作 零。
AMOUNT 以元为单位：1409.5、1,409.50、¥1409.50、￥1409.50 或 1409（最多两位小数，
低于 10^12 元）。
</translation>
    </message>
</context>
</TS>
