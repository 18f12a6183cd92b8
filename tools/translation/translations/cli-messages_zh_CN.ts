<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="zh_CN">
<context>
    <name>CliMessages</name>
    <message>
        <source>expected 'match' or 'calc ACCOUNT SERVICE DATE CHECKNO BALANCE'.</source>
        <translation>应为 'match' 或 'calc 账号 业务类型 日期 支票号码 金额'。</translation>
    </message>
    <message>
        <source>the option %1 needs a value.</source>
        <translation>选项 %1 需要一个值。</translation>
    </message>
    <message>
        <source>the option %1 is given more than once.</source>
        <translation>选项 %1 给出了不止一次。</translation>
    </message>
    <message>
        <source>the option %1 is required.</source>
        <translation>必须给出选项 %1。</translation>
    </message>
    <message>
        <source>unknown option %1.</source>
        <translation>未知选项 %1。</translation>
    </message>
    <message>
        <source>unknown command %1.</source>
        <translation>未知命令 %1。</translation>
    </message>
    <message>
        <source>%1 needs a number from %2 to %3, not "%4".</source>
        <translation>%1 需要 %2 到 %3 之间的数，而不是“%4”。</translation>
    </message>
    <message>
        <source>expected %1.</source>
        <translation>应为%1。</translation>
    </message>
    <message>
        <source>one template file</source>
        <translation>一个模板文件</translation>
    </message>
    <message>
        <source>at most one template file</source>
        <translation>至多一个模板文件</translation>
    </message>
    <message>
        <source>no argument</source>
        <translation>没有参数</translation>
    </message>
    <message>
        <source>only options</source>
        <translation>只有选项</translation>
    </message>
    <message>
        <source>a command is needed.</source>
        <translation>需要一个命令。</translation>
    </message>
    <message>
        <source>cannot open %1.</source>
        <translation>无法打开 %1。</translation>
    </message>
    <message>
        <source>cannot read %1.</source>
        <translation>无法读取 %1。</translation>
    </message>
    <message>
        <source>Give either --printer NAME or --pdf OUT.</source>
        <translation>请给出 --printer 名称 或 --pdf 输出文件，二者选一。</translation>
    </message>
    <message>
        <source>Give either --printer NAME or --pdf OUT (or keep a printer in the template's bill profile).</source>
        <translation>请给出 --printer 名称 或 --pdf 输出文件，二者选一（或在模板的票据配置中保存打印机）。</translation>
    </message>
    <message>
        <source>Give either --dpi N or --printer NAME.</source>
        <translation>请给出 --dpi N 或 --printer 名称，二者选一。</translation>
    </message>
    <message>
        <source>Give either --landscape or --portrait.</source>
        <translation>请给出 --landscape 或 --portrait，二者选一。</translation>
    </message>
    <message>
        <source>Give --pdf OUT or --png OUT (or both).</source>
        <translation>请给出 --pdf 输出文件 或 --png 输出文件（或两者）。</translation>
    </message>
    <message>
        <source>--align needs left, right or center.</source>
        <translation>--align 需要 left、right 或 center。</translation>
    </message>
    <message>
        <source>Printer "%1" is not installed.</source>
        <translation>未安装打印机“%1”。</translation>
    </message>
    <message>
        <source>The bill profile %1 keeps printer "%2", which is not installed.</source>
        <translation>票据配置 %1 中保存的打印机“%2”未安装。</translation>
    </message>
    <message>
        <source>Cannot write %1: it is a folder.</source>
        <translation>无法写入 %1：它是文件夹。</translation>
    </message>
    <message>
        <source>Cannot write %1: the folder %2 does not exist.</source>
        <translation>无法写入 %1：文件夹 %2 不存在。</translation>
    </message>
    <message>
        <source>Cannot write %1: no permission to write in the folder %2.</source>
        <translation>无法写入 %1：无权在文件夹 %2 中写入。</translation>
    </message>
    <message>
        <source>--pdf needs the name of the PDF file to write.</source>
        <translation>--pdf 需要要写入的 PDF 文件名。</translation>
    </message>
    <message>
        <source>--set needs ID=VALUE, not "%1".</source>
        <translation>--set 需要 编号=值，而不是“%1”。</translation>
    </message>
    <message>
        <source>--set needs ID=VALUE.</source>
        <translation>--set 需要 编号=值。</translation>
    </message>
    <message>
        <source>--printer needs the printer's name.</source>
        <translation>--printer 需要打印机名称。</translation>
    </message>
    <message>
        <source>The page is too large at %1 dpi; give a lower --dpi.</source>
        <translation>在 %1 dpi 下页面太大；请给出较低的 --dpi。</translation>
    </message>
    <message>
        <source>the template has no area "%1" for --set, and no derivation or password reads it.</source>
        <translation>模板中没有 --set 所给的区域“%1”，也没有自动填写或支付密码读取它。</translation>
    </message>
    <message>
        <source>the template has no area "%1" to derive.</source>
        <translation>模板中没有要自动填写的区域“%1”。</translation>
    </message>
    <message>
        <source>the template has no area "%1" for the password.</source>
        <translation>模板中没有存放支付密码的区域“%1”。</translation>
    </message>
    <message>
        <source>the payment password needs --port N (or a port in the bill profile).</source>
        <translation>支付密码需要 --port N（或票据配置中的端口）。</translation>
    </message>
    <message>
        <source>there is no bill profile %1.</source>
        <translation>没有票据配置 %1。</translation>
    </message>
    <message>
        <source>the batch file has no column "%1", which %2 reads.</source>
        <translation>批量文件中没有“%1”列，而 %2 要读取它。</translation>
    </message>
    <message>
        <source>the bill has no value for "%1", which %2 reads: give it with --set %3=VALUE.</source>
        <translation>票据中没有“%1”的值，而 %2 要读取它：请用 --set %3=值 给出。</translation>
    </message>
    <message>
        <source>1 value that the cheque rules read is missing; nothing was printed.</source>
        <translation>缺少 1 个票据规则要读取的值；未打印任何内容。</translation>
    </message>
    <message>
        <source>%1 values that the cheque rules read are missing; nothing was printed.</source>
        <translation>缺少 %1 个票据规则要读取的值；未打印任何内容。</translation>
    </message>
    <message>
        <source>1 value cannot be written as a cheque requires; nothing was printed.</source>
        <translation>有 1 个值无法按票据的要求填写；未打印任何内容。</translation>
    </message>
    <message>
        <source>%1 values cannot be written as a cheque requires; nothing was printed.</source>
        <translation>有 %1 个值无法按票据的要求填写；未打印任何内容。</translation>
    </message>
    <message>
        <source>the payment-password device cannot be reached: %1; nothing was printed.</source>
        <translation>无法连接支付密码器：%1；未打印任何内容。</translation>
    </message>
    <message>
        <source>the payment-password device answered %1 (%2); nothing was printed.</source>
        <translation>支付密码器返回 %1（%2）；未打印任何内容。</translation>
    </message>
    <message>
        <source>the payment-password control cannot be created in this process.</source>
        <translation>无法在此进程中创建支付密码器控件。</translation>
    </message>
    <message>
        <source>--rows needs row numbers and ranges such as 3,7-9 (as numbered in the file), not "%1".</source>
        <translation>--rows 需要行号和范围，如 3,7-9（按文件中的行号），而不是“%1”。</translation>
    </message>
    <message>
        <source>--rows %1 is outside the file's bill rows, %2 to %3.</source>
        <translation>--rows %1 超出了文件中的票据行 %2 到 %3。</translation>
    </message>
    <message>
        <source>--rows %1 selects no bill row (the file's row %2 is blank).</source>
        <translation>--rows %1 没有选中任何票据行（文件的第 %2 行是空行）。</translation>
    </message>
    <message>
        <source>--rows goes with --csv.</source>
        <translation>--rows 须与 --csv 同用。</translation>
    </message>
    <message>
        <source>--port needs the device's COM port number, 1 to 255.</source>
        <translation>--port 需要支付密码器的 COM 端口号，1 到 255。</translation>
    </message>
    <message>
        <source>--copies needs a number from 1 to %1.</source>
        <translation>--copies 需要 1 到 %1 之间的数。</translation>
    </message>
    <message>
        <source>row %1, area "%2"</source>
        <translation>第 %1 行，区域“%2”</translation>
    </message>
    <message>
        <source>area "%1"</source>
        <translation>区域“%1”</translation>
    </message>
    <message>
        <source>%1: %2 has %3, which no installed font can draw.</source>
        <translation>%1：%2 含有 %3，已安装的字体都画不出它。</translation>
    </message>
    <message>
        <source>%1: %2 has %3, which code page 936 cannot hold.</source>
        <translation>%1：%2 含有 %3，GBK 编码中没有它。</translation>
    </message>
    <message>
        <source>%1: %2 has %3, a control character that would print as nothing.</source>
        <translation>%1：%2 含有 %3，这是打印不出来的控制字符。</translation>
    </message>
    <message>
        <source>%1: %2 has %3, control characters that would print as nothing.</source>
        <translation>%1：%2 含有 %3，这些是打印不出来的控制字符。</translation>
    </message>
    <message>
        <source>%1: %2 needs %3 cells but the area has %4; its first characters would not print.</source>
        <translation>%1：%2 需要 %3 格，但该区域只有 %4 格；开头的字符将打印不出来。</translation>
    </message>
    <message>
        <source>warning: %1: %2 does not fit even at 2 mm; only what fits is printed.</source>
        <translation>警告：%1：%2 缩到 2 毫米仍放不下；只打印放得下的部分。</translation>
    </message>
    <message>
        <source>%1: %2 does not fit even at 2 mm; only what fits is printed.</source>
        <translation>%1：%2 缩到 2 毫米仍放不下；只打印放得下的部分。</translation>
    </message>
    <message>
        <source>1 value has characters that would not print; nothing was printed.</source>
        <translation>有 1 个值含有打印不出来的字符；未打印任何内容。</translation>
    </message>
    <message>
        <source>%1 values have characters that would not print; nothing was printed.</source>
        <translation>有 %1 个值含有打印不出来的字符；未打印任何内容。</translation>
    </message>
    <message>
        <source>1 value overflows its area and --strict is given; nothing was printed.</source>
        <translation>有 1 个值超出其区域，且给出了 --strict；未打印任何内容。</translation>
    </message>
    <message>
        <source>%1 values overflow their areas and --strict is given; nothing was printed.</source>
        <translation>有 %1 个值超出其区域，且给出了 --strict；未打印任何内容。</translation>
    </message>
    <message>
        <source>printed on %1</source>
        <translation>已在 %1 上打印</translation>
    </message>
    <message>
        <source>correction %1 (%2).</source>
        <translation>校正 %1（%2）。</translation>
    </message>
    <message>
        <source>the calibration saved for printer "%1", with the command line's values</source>
        <translation>打印机“%1”保存的校准，并采用命令行给出的值</translation>
    </message>
    <message>
        <source>the calibration saved for printer "%1"</source>
        <translation>打印机“%1”保存的校准</translation>
    </message>
    <message>
        <source>no calibration is saved for printer "%1"</source>
        <translation>打印机“%1”没有保存的校准</translation>
    </message>
    <message>
        <source>the command line</source>
        <translation>命令行</translation>
    </message>
    <message>
        <source>no calibration</source>
        <translation>无校准</translation>
    </message>
    <message>
        <source>1 bill printed as one job.</source>
        <translation>1 张票据作为一个打印作业打印。</translation>
    </message>
    <message>
        <source>%1 bills printed as one job.</source>
        <translation>%1 张票据作为一个打印作业打印。</translation>
    </message>
    <message>
        <source>no calibration profile is saved for printer "%1" in %2.</source>
        <translation>%2 中没有为打印机“%1”保存的校准配置。</translation>
    </message>
    <message>
        <source>--left, --top, --ruler-h and --ruler-v go with --save.</source>
        <translation>--left、--top、--ruler-h 和 --ruler-v 须与 --save 同用。</translation>
    </message>
    <message>
        <source>--save needs both --left MM and --top MM.</source>
        <translation>--save 需要同时给出 --left 毫米 和 --top 毫米。</translation>
    </message>
    <message>
        <source>--save needs --printer NAME: calibration profiles are kept per printer.</source>
        <translation>--save 需要 --printer 名称：校准配置按打印机保存。</translation>
    </message>
    <message>
        <source>The input ended before the distances were given; nothing was saved.</source>
        <translation>输入在给出距离之前结束；未保存任何内容。</translation>
    </message>
    <message>
        <source>The template has no area "%1".</source>
        <translation>模板中没有区域“%1”。</translation>
    </message>
    <message>
        <source>The batch file has no header row.</source>
        <translation>批量文件没有标题行。</translation>
    </message>
    <message>
        <source>The batch file has no bill rows after its header.</source>
        <translation>批量文件的标题行之后没有票据行。</translation>
    </message>
    <message>
        <source>row %1, column %2: the template has no area "%3".</source>
        <translation>第 %1 行第 %2 列：模板中没有区域“%3”。</translation>
    </message>
    <message>
        <source>row %1, column %2 has no area identifier.</source>
        <translation>第 %1 行第 %2 列没有区域编号。</translation>
    </message>
    <message>
        <source>Row %1 has %2 fields but the header has %3.</source>
        <translation>第 %1 行有 %2 个字段，但标题行有 %3 个。</translation>
    </message>
    <message>
        <source>a command is needed: match, calc, register or unregister.</source>
        <translation>需要一个命令：match、calc、register 或 unregister。</translation>
    </message>
    <message>
        <source>--port goes only with match and calc.</source>
        <translation>--port 只能与 match 和 calc 同用。</translation>
    </message>
    <message>
        <source>%1 takes at most one library path.</source>
        <translation>%1 至多接受一个库路径。</translation>
    </message>
    <message>
        <source>cannot create KADENZ.KadenzCtrl.1 (%1)</source>
        <translation>无法创建 KADENZ.KadenzCtrl.1（%1）</translation>
    </message>
    <message>
        <source>SetParam failed.</source>
        <translation>SetParam 调用失败。</translation>
    </message>
    <message>
        <source>%1 failed: %2.</source>
        <translation>%1 失败：%2。</translation>
    </message>
    <message>
        <source>--system goes only with register and unregister.</source>
        <translation>--system 只能与 register 和 unregister 同用。</translation>
    </message>
    <message>
        <source>cannot open the script %1.</source>
        <translation>无法打开脚本 %1。</translation>
    </message>
    <message>
        <source>%1 has no type library (DllGetTypeLibrary: %2).</source>
        <translation>%1 没有类型库（DllGetTypeLibrary：%2）。</translation>
    </message>
    <message>
        <source>cannot load %1: %2.</source>
        <translation>无法加载 %1：%2。</translation>
    </message>
    <message>
        <source>cannot load %1: %2</source>
        <translation>无法加载 %1：%2</translation>
    </message>
    <message>
        <source>cannot create %1: %2.</source>
        <translation>无法创建 %1：%2。</translation>
    </message>
    <message>
        <source>--link needs a path.</source>
        <translation>--link 需要一个路径。</translation>
    </message>
    <message>
        <source>--match needs 10 upper-case hexadecimal digits.</source>
        <translation>--match 需要 10 位大写十六进制数字。</translation>
    </message>
    <message>
        <source>cannot use the script %1.</source>
        <translation>无法使用脚本 %1。</translation>
    </message>
    <message>
        <source>%1: bad script line: %2</source>
        <translation>%1：脚本行有误：%2</translation>
    </message>
    <message>
        <source>cannot make a pseudo-terminal: %1.</source>
        <translation>无法创建伪终端：%1。</translation>
    </message>
    <message>
        <source>cannot link %1: %2.</source>
        <translation>无法创建链接 %1：%2。</translation>
    </message>
    <message>
        <source>row %1, column %2 ("%3"): %4</source>
        <translation>第 %1 行第 %2 列（“%3”）：%4</translation>
    </message>
    <message>
        <source>row %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>the bill profile %1: %2</source>
        <translation>票据配置 %1：%2</translation>
    </message>
    <message>
        <source>%1; nothing was printed.</source>
        <translation>%1；未打印任何内容。</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>cannot create KADENZ.KadenzCtrl.1 (%1): %2; register libKadenz.so first</source>
        <translation>无法创建 KADENZ.KadenzCtrl.1（%1）：%2；请先注册 libKadenz.so</translation>
    </message>
    <message>
        <source>cannot create KADENZ.KadenzCtrl.1 (%1): %2</source>
        <translation>无法创建 KADENZ.KadenzCtrl.1（%1）：%2</translation>
    </message>
    <message>
        <source>%1 is not registered in %2 or %3</source>
        <translation>%1 未在 %2 或 %3 中注册</translation>
    </message>
    <message>
        <source>%1 is not registered in %2</source>
        <translation>%1 未在 %2 中注册</translation>
    </message>
    <message>
        <source>Measure on the printed page, in millimetres:</source>
        <translation>请在打印出的校准页上测量，单位为毫米：</translation>
    </message>
    <message>
        <source>  the vertical line's distance from the paper's left edge: </source>
        <translation>  竖线到纸张左边缘的距离：</translation>
    </message>
    <message>
        <source>  the horizontal line's distance from the paper's top edge: </source>
        <translation>  横线到纸张上边缘的距离：</translation>
    </message>
    <message>
        <source>  the length of the horizontal ruler, 200 mm when exact (Enter to skip): </source>
        <translation>  横向标尺的长度，准确时为 200 毫米（按 Enter 跳过）：</translation>
    </message>
    <message>
        <source>  the length of the vertical ruler, 80 mm when exact (Enter to skip): </source>
        <translation>  纵向标尺的长度，准确时为 80 毫米（按 Enter 跳过）：</translation>
    </message>
    <message>
        <source>Please type a number of millimetres from %1 to %2.</source>
        <translation>请输入 %1 到 %2 之间的毫米数。</translation>
    </message>
    <message>
        <source>%1: %2 (saved in %3)</source>
        <translation>%1：%2（已保存到 %3）</translation>
    </message>
</context>
<context>
    <name>EngineMessages</name>
    <message>
        <source>%1 is not a template file.</source>
        <translation>%1 不是模板文件。</translation>
    </message>
    <message>
        <source>The template file %1 cannot be opened: %2.</source>
        <translation>无法打开模板文件 %1：%2。</translation>
    </message>
    <message>
        <source>The template file %1 is not a regular file (it is a folder).</source>
        <translation>模板文件 %1 不是普通文件（它是文件夹）。</translation>
    </message>
    <message>
        <source>The template file %1 is not a regular file.</source>
        <translation>模板文件 %1 不是普通文件。</translation>
    </message>
    <message>
        <source>The template file %1 cannot be read: %2.</source>
        <translation>无法读取模板文件 %1：%2。</translation>
    </message>
    <message>
        <source>The template file is shorter than the length of its %1 block says.</source>
        <translation>模板文件比其 %1 数据块声明的长度短。</translation>
    </message>
    <message>
        <source>The template file holds no picture.</source>
        <translation>模板文件中没有底图。</translation>
    </message>
    <message>
        <source>The template file's picture is damaged: %1</source>
        <translation>模板文件的底图已损坏：%1</translation>
    </message>
    <message>
        <source>The template's XML is not well-formed (%1).</source>
        <translation>模板的 XML 格式错误（%1）。</translation>
    </message>
    <message>
        <source>The template's XML has no template element.</source>
        <translation>模板的 XML 中没有 template 元素。</translation>
    </message>
    <message>
        <source>The template has no picture, so it cannot be saved.</source>
        <translation>模板没有底图，无法保存。</translation>
    </message>
    <message>
        <source>Printer "%1" did not accept the print job: %2.</source>
        <translation>打印机“%1”未接受打印任务：%2。</translation>
    </message>
    <message>
        <source>The print job could not be started on printer "%1".</source>
        <translation>无法在打印机“%1”上开始打印任务。</translation>
    </message>
    <message>
        <source>The print job could not be started on printer "%1": %2</source>
        <translation>无法在打印机“%1”上开始打印任务：%2</translation>
    </message>
    <message>
        <source>Printer "%1" cannot be opened.</source>
        <translation>无法打开打印机“%1”。</translation>
    </message>
    <message>
        <source>No printer is installed.</source>
        <translation>未安装打印机。</translation>
    </message>
    <message>
        <source>No printer is chosen.</source>
        <translation>未选择打印机。</translation>
    </message>
    <message>
        <source>There is no printer named "%1" on this computer.</source>
        <translation>本机没有名为“%1”的打印机。</translation>
    </message>
    <message>
        <source>The printer reports no page size.</source>
        <translation>打印机未报告纸张大小。</translation>
    </message>
    <message>
        <source>line %1: a carriage return inside the line; the profile's lines end with LF or CR LF, not CR alone.</source>
        <translation>第 %1 行：行中有回车符；票据配置的行以 LF 或 CR LF 结尾，不能只用 CR。</translation>
    </message>
    <message>
        <source>The area "%1" holds a control character; a name is one line of text.</source>
        <translation>区域名“%1”含有控制字符；名称只能是一行文字。</translation>
    </message>
    <message>
        <source>The source "%1" holds a control character; a name is one line of text.</source>
        <translation>来源名“%1”含有控制字符；名称只能是一行文字。</translation>
    </message>
    <message>
        <source>The area "%1" holds a character that code page 936 lacks, so no area can have it.</source>
        <translation>区域名“%1”含有 GBK 编码中没有的字符，任何区域都不能使用它。</translation>
    </message>
    <message>
        <source>The source "%1" holds a character that code page 936 lacks, so no area can have it.</source>
        <translation>来源名“%1”含有 GBK 编码中没有的字符，任何区域都不能使用它。</translation>
    </message>
    <message>
        <source>Area "%1" is derived twice.</source>
        <translation>区域“%1”被推导了两次。</translation>
    </message>
    <message>
        <source>The password is set up twice.</source>
        <translation>支付密码设置了两次。</translation>
    </message>
    <message>
        <source>The port is given twice.</source>
        <translation>端口给出了两次。</translation>
    </message>
    <message>
        <source>The port is a number from 1 to 255.</source>
        <translation>端口是 1 到 255 之间的数字。</translation>
    </message>
    <message>
        <source>Unknown entry "%1".</source>
        <translation>未知条目“%1”。</translation>
    </message>
    <message>
        <source>Cannot read %1: %2.</source>
        <translation>无法读取 %1：%2。</translation>
    </message>
    <message>
        <source>Cannot write %1: %2.</source>
        <translation>无法写入 %1：%2。</translation>
    </message>
    <message>
        <source>"%1": %2</source>
        <translation>“%1”：%2</translation>
    </message>
    <message>
        <source>area "%1": "%2" needs %3 cells but the area has %4.</source>
        <translation>区域“%1”：“%2”需要 %3 格，但该区域只有 %4 格。</translation>
    </message>
    <message>
        <source>The bill has no area or column "%1", and it is not a date.</source>
        <translation>票据中没有名为“%1”的区域或列，它也不是日期。</translation>
    </message>
    <message>
        <source>The bill has no area or column "%1".</source>
        <translation>票据中没有名为“%1”的区域或列。</translation>
    </message>
    <message>
        <source>The amount "%1" is negative.</source>
        <translation>金额“%1”为负数。</translation>
    </message>
    <message>
        <source>The amount "%1" has more than two decimals.</source>
        <translation>金额“%1”的小数超过两位。</translation>
    </message>
    <message>
        <source>The amount "%1" is 10^12 yuan or more.</source>
        <translation>金额“%1”达到或超过一万亿元。</translation>
    </message>
    <message>
        <source>The amount of %1 fen is outside 0 to 10^12 yuan.</source>
        <translation>%1 分的金额不在 0 至一万亿元之间。</translation>
    </message>
    <message>
        <source>"%1" is not an amount.</source>
        <translation>“%1”不是金额。</translation>
    </message>
    <message>
        <source>"%1" is not a date: write it as 2026-02-10, 2026-2-10, 2026/2/10 or 2026年2月10日 (or today).</source>
        <translation>“%1”不是日期：请写成 2026-02-10、2026-2-10、2026/2/10 或 2026年2月10日（或 today）。</translation>
    </message>
    <message>
        <source>"%1" is a number in scientific notation: Excel reformatted a long number and saved it without its last digits; in Excel format the column as Text (or as a number without decimals), check the numbers and save again.</source>
        <translation>“%1”是科学计数法的数字：Excel 改写了一个长数字，保存时丢掉了它的末几位；请在 Excel 中把该列设为文本（或不带小数的数字），核对数字后重新保存。</translation>
    </message>
    <message>
        <source>the account "%1" is empty, which the payment-password device cannot take.</source>
        <translation>账号“%1”为空，支付密码器无法接受。</translation>
    </message>
    <message>
        <source>the account "%1" is not digits only, which the payment-password device cannot take.</source>
        <translation>账号“%1”不全是数字，支付密码器无法接受。</translation>
    </message>
    <message>
        <source>the account "%1" has more than %2 digits, which the payment-password device cannot take.</source>
        <translation>账号“%1”超过 %2 位数字，支付密码器无法接受。</translation>
    </message>
    <message>
        <source>the cheque number "%1" is empty, which the payment-password device cannot take.</source>
        <translation>支票号码“%1”为空，支付密码器无法接受。</translation>
    </message>
    <message>
        <source>the cheque number "%1" is not digits only, which the payment-password device cannot take.</source>
        <translation>支票号码“%1”不全是数字，支付密码器无法接受。</translation>
    </message>
    <message>
        <source>the cheque number "%1" has more than %2 digits, which the payment-password device cannot take.</source>
        <translation>支票号码“%1”超过 %2 位数字，支付密码器无法接受。</translation>
    </message>
    <message>
        <source>the service "%1" is not one ASCII letter, digit or sign, which the payment-password device cannot take.</source>
        <translation>业务类型“%1”不是一个 ASCII 字母、数字或符号，支付密码器无法接受。</translation>
    </message>
    <message>
        <source>The date "%1" does not exist.</source>
        <translation>日期“%1”不存在。</translation>
    </message>
    <message>
        <source>%1: no port is set; give the device's COM port number (1 to 255)</source>
        <translation>%1：未设置端口；请给出支付密码器的 COM 端口号（1 到 255）</translation>
    </message>
    <message>
        <source>%1: the serial port %2 was busy and is free now; try again</source>
        <translation>%1：串口 %2 刚才被占用，现在已空闲；请重试</translation>
    </message>
    <message>
        <source>%1: %2; check that the device is plugged in and that %3 leads to its port (%4)</source>
        <translation>%1：%2；请检查支付密码器已插好，且 %3 指向它的端口（%4）</translation>
    </message>
    <message>
        <source>%1: %2; %3 must lead to the device's serial port (%4)</source>
        <translation>%1：%2；%3 必须指向支付密码器的串口（%4）</translation>
    </message>
    <message>
        <source>%1: %2; close the program that holds it, or wait until it is done</source>
        <translation>%1：%2；请关闭占用它的程序，或等它用完</translation>
    </message>
    <message>
        <source>%1 (%2): the device did not answer; check that it is switched on and connected to this port, and that %3 is the device's port</source>
        <translation>%1（%2）：支付密码器没有应答；请检查它已开机并连接在此端口，且 %3 是它的端口</translation>
    </message>
    <message>
        <source>$%1 names it</source>
        <translation>由 $%1 指定</translation>
    </message>
    <message>
        <source>the port map %1 names it</source>
        <translation>由端口映射文件 %1 指定</translation>
    </message>
    <message>
        <source>no port map names it (%1 or %2: a line "%3 = /dev/ttyUSB0")</source>
        <translation>没有端口映射文件指定它（%1 或 %2：写一行 "%3 = /dev/ttyUSB0"）</translation>
    </message>
    <message>
        <source>COM%1: %2</source>
        <translation>COM%1：%2</translation>
    </message>
    <message>
        <source>the port names no device</source>
        <translation>该端口未对应任何设备</translation>
    </message>
    <message>
        <source>there is no serial port %1</source>
        <translation>没有串口 %1</translation>
    </message>
    <message>
        <source>the serial port %1 is in use by another program</source>
        <translation>串口 %1 正被其他程序占用</translation>
    </message>
    <message>
        <source>%1 is not a serial port</source>
        <translation>%1 不是串口</translation>
    </message>
    <message>
        <source>no permission to open the serial port %1: the user must be a member of the group %2 (for example `sudo adduser $USER %3`, then log in again)</source>
        <translation>无权打开串口 %1：用户须属于 %2 组（例如执行 `sudo adduser $USER %3` 后重新登录）</translation>
    </message>
    <message>
        <source>the serial port %1 was busy and is free now</source>
        <translation>串口 %1 刚才被占用，现在已空闲</translation>
    </message>
    <message>
        <source>cannot create KADENZ.KadenzCtrl.1 (%1); register libKadenz.so first</source>
        <translation>无法创建 KADENZ.KadenzCtrl.1（%1）；请先注册 libKadenz.so</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>Cannot create a temporary file beside %1: %2.</source>
        <translation>无法在 %1 旁创建临时文件：%2。</translation>
    </message>
    <message>
        <source>the bill profile %1</source>
        <translation>票据配置 %1</translation>
    </message>
    <message>
        <source>the printer profiles %1</source>
        <translation>打印机校准配置 %1</translation>
    </message>
    <message>
        <source>the registry file %1</source>
        <translation>注册表文件 %1</translation>
    </message>
    <message>
        <source>the template file %1</source>
        <translation>模板文件 %1</translation>
    </message>
    <message>
        <source>the PNG file %1</source>
        <translation>PNG 文件 %1</translation>
    </message>
    <message>
        <source>the PDF file %1</source>
        <translation>PDF 文件 %1</translation>
    </message>
    <message>
        <source>the port map %1</source>
        <translation>端口映射文件 %1</translation>
    </message>
    <message>
        <source>it is a symbolic link to %1, which does not exist</source>
        <translation>它是指向 %1 的符号链接，而该目标不存在</translation>
    </message>
    <message>
        <source>it is larger than %1</source>
        <translation>它大于 %1</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>它是文件夹</translation>
    </message>
    <message>
        <source>it is a FIFO</source>
        <translation>它是命名管道</translation>
    </message>
    <message>
        <source>it is a character device</source>
        <translation>它是字符设备</translation>
    </message>
    <message>
        <source>it is a block device</source>
        <translation>它是块设备</translation>
    </message>
    <message>
        <source>it is a socket</source>
        <translation>它是套接字</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>它不是普通文件</translation>
    </message>
</context>
</TS>