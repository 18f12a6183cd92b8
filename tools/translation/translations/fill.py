#!/usr/bin/env python3
# Fills the .ts files of the messages every command-line tool shares: the engine's (context
# EngineMessages, translated once in the designer's table, tools/pagina-designer/translations/
# fill.py) and the tools' own (context CliMessages, the table below: source text ->
# Simplified, Traditional). Run after `lupdate` has added new source texts:
#   cd tools/translation && lupdate -no-obsolete -locations none cli_messages.cpp \
#     engine_messages.cpp -ts translations/cli-messages_zh_CN.ts translations/cli-messages_zh_TW.ts
#   python3 translations/fill.py
# A source text missing from both tables is left unfinished and reported.
import os
import sys
import types

here = os.path.dirname(os.path.abspath(__file__))
# The designer's table and its fill(), loaded as a module of their own.
designer = types.ModuleType('designer_fill')
designer_path = os.path.join(here, '..', '..', 'pagina-designer', 'translations', 'fill.py')
with open(designer_path, encoding='utf-8') as source:
    exec(compile(source.read(), designer_path, 'exec'), designer.__dict__)

T = {
 'the option %1 needs a value.': ('选项 %1 需要一个值。', '選項 %1 需要一個值。'),
 'the option %1 is given more than once.': ('选项 %1 给出了不止一次。', '選項 %1 給出了不止一次。'),
 'the option %1 is required.': ('必须给出选项 %1。', '必須給出選項 %1。'),
 'unknown option %1.': ('未知选项 %1。', '未知選項 %1。'),
 'unknown command %1.': ('未知命令 %1。', '未知命令 %1。'),
 '%1 needs a number from %2 to %3, not "%4".': ('%1 需要 %2 到 %3 之间的数，而不是“%4”。', '%1 需要 %2 到 %3 之間的數，而不是「%4」。'),
 'expected %1.': ('应为%1。', '應為%1。'),
 'one template file': ('一个模板文件', '一個範本檔案'),
 'at most one template file': ('至多一个模板文件', '至多一個範本檔案'),
 'no argument': ('没有参数', '沒有引數'),
 'only options': ('只有选项', '只有選項'),
 'a command is needed.': ('需要一个命令。', '需要一個命令。'),
 'cannot open %1.': ('无法打开 %1。', '無法開啟 %1。'),
 'cannot read %1.': ('无法读取 %1。', '無法讀取 %1。'),
 'Give either --printer NAME or --pdf OUT.': ('请给出 --printer 名称 或 --pdf 输出文件，二者选一。', '請給出 --printer 名稱 或 --pdf 輸出檔，二者擇一。'),
 "Give either --printer NAME or --pdf OUT (or keep a printer in the template's bill profile).": ('请给出 --printer 名称 或 --pdf 输出文件，二者选一（或在模板的票据配置中保存打印机）。', '請給出 --printer 名稱 或 --pdf 輸出檔，二者擇一（或在範本的票據設定中儲存印表機）。'),
 'Give either --dpi N or --printer NAME.': ('请给出 --dpi N 或 --printer 名称，二者选一。', '請給出 --dpi N 或 --printer 名稱，二者擇一。'),
 'Give either --landscape or --portrait.': ('请给出 --landscape 或 --portrait，二者选一。', '請給出 --landscape 或 --portrait，二者擇一。'),
 'Give --pdf OUT or --png OUT (or both).': ('请给出 --pdf 输出文件 或 --png 输出文件（或两者）。', '請給出 --pdf 輸出檔 或 --png 輸出檔（或兩者）。'),
 '--align needs left, right or center.': ('--align 需要 left、right 或 center。', '--align 需要 left、right 或 center。'),
 'Printer "%1" is not installed.': ('未安装打印机“%1”。', '未安裝印表機「%1」。'),
 'The bill profile %1 keeps printer "%2", which is not installed.': ('票据配置 %1 中保存的打印机“%2”未安装。', '票據設定 %1 中儲存的印表機「%2」未安裝。'),
 'Cannot write %1: it is a folder.': ('无法写入 %1：它是文件夹。', '無法寫入 %1：它是資料夾。'),
 'Cannot write %1: the folder %2 does not exist.': ('无法写入 %1：文件夹 %2 不存在。', '無法寫入 %1：資料夾 %2 不存在。'),
 'Cannot write %1: no permission to write in the folder %2.': ('无法写入 %1：无权在文件夹 %2 中写入。', '無法寫入 %1：無權在資料夾 %2 中寫入。'),
 '--pdf needs the name of the PDF file to write.': ('--pdf 需要要写入的 PDF 文件名。', '--pdf 需要要寫入的 PDF 檔名。'),
 '--set needs ID=VALUE, not "%1".': ('--set 需要 编号=值，而不是“%1”。', '--set 需要 編號=值，而不是「%1」。'),
 '--set needs ID=VALUE.': ('--set 需要 编号=值。', '--set 需要 編號=值。'),
 "--printer needs the printer's name.": ('--printer 需要打印机名称。', '--printer 需要印表機名稱。'),
 'The page is too large at %1 dpi; give a lower --dpi.': ('在 %1 dpi 下页面太大；请给出较低的 --dpi。', '在 %1 dpi 下頁面太大；請給出較低的 --dpi。'),
 'the template has no area "%1" for --set, and no derivation or password reads it.': ('模板中没有 --set 所给的区域“%1”，也没有自动填写或支付密码读取它。', '範本中沒有 --set 所給的區域「%1」，也沒有自動填寫或支付密碼讀取它。'),
 'the template has no area "%1" to derive.': ('模板中没有要自动填写的区域“%1”。', '範本中沒有要自動填寫的區域「%1」。'),
 'the template has no area "%1" for the password.': ('模板中没有存放支付密码的区域“%1”。', '範本中沒有存放支付密碼的區域「%1」。'),
 'the payment password needs --port N (or a port in the bill profile).': ('支付密码需要 --port N（或票据配置中的端口）。', '支付密碼需要 --port N（或票據設定中的連接埠）。'),
 'there is no bill profile %1.': ('没有票据配置 %1。', '沒有票據設定 %1。'),
 'the batch file has no column "%1", which %2 reads.': ('批量文件中没有“%1”列，而 %2 要读取它。', '批次檔案中沒有「%1」欄，而 %2 要讀取它。'),
 'the bill has no value for "%1", which %2 reads: give it with --set %3=VALUE.': ('票据中没有“%1”的值，而 %2 要读取它：请用 --set %3=值 给出。', '票據中沒有「%1」的值，而 %2 要讀取它：請用 --set %3=值 給出。'),
 '1 value that the cheque rules read is missing; nothing was printed.': ('缺少 1 个票据规则要读取的值；未打印任何内容。', '缺少 1 個票據規則要讀取的值；未列印任何內容。'),
 '%1 values that the cheque rules read are missing; nothing was printed.': ('缺少 %1 个票据规则要读取的值；未打印任何内容。', '缺少 %1 個票據規則要讀取的值；未列印任何內容。'),
 '1 value cannot be written as a cheque requires; nothing was printed.': ('有 1 个值无法按票据的要求填写；未打印任何内容。', '有 1 個值無法按票據的要求填寫；未列印任何內容。'),
 '%1 values cannot be written as a cheque requires; nothing was printed.': ('有 %1 个值无法按票据的要求填写；未打印任何内容。', '有 %1 個值無法按票據的要求填寫；未列印任何內容。'),
 'the payment-password device cannot be reached: %1; nothing was printed.': ('无法连接支付密码器：%1；未打印任何内容。', '無法連接支付密碼器：%1；未列印任何內容。'),
 'the payment-password device answered %1 (%2); nothing was printed.': ('支付密码器返回 %1（%2）；未打印任何内容。', '支付密碼器回傳 %1（%2）；未列印任何內容。'),
 'the payment-password control cannot be created in this process.': ('无法在此进程中创建支付密码器控件。', '無法在此行程中建立支付密碼器控制項。'),
 '--rows needs row numbers and ranges such as 3,7-9 (as numbered in the file), not "%1".': ('--rows 需要行号和范围，如 3,7-9（按文件中的行号），而不是“%1”。', '--rows 需要列號和範圍，如 3,7-9（按檔案中的列號），而不是「%1」。'),
 "--rows %1 is outside the file's bill rows, %2 to %3.": ('--rows %1 超出了文件中的票据行 %2 到 %3。', '--rows %1 超出了檔案中的票據列 %2 到 %3。'),
 "--rows %1 selects no bill row (the file's row %2 is blank).": ('--rows %1 没有选中任何票据行（文件的第 %2 行是空行）。', '--rows %1 沒有選中任何票據列（檔案的第 %2 列是空列）。'),
 '--rows goes with --csv.': ('--rows 须与 --csv 同用。', '--rows 須與 --csv 同用。'),
 "--port needs the device's COM port number, 1 to 255.": ('--port 需要支付密码器的 COM 端口号，1 到 255。', '--port 需要支付密碼器的 COM 連接埠號，1 到 255。'),
 '--copies needs a number from 1 to %1.': ('--copies 需要 1 到 %1 之间的数。', '--copies 需要 1 到 %1 之間的數。'),
 'row %1, area "%2"': ('第 %1 行，区域“%2”', '第 %1 列，區域「%2」'),
 'area "%1"': ('区域“%1”', '區域「%1」'),
 '%1: %2 has %3, which no installed font can draw.': ('%1：%2 含有 %3，已安装的字体都画不出它。', '%1：%2 含有 %3，已安裝的字型都畫不出它。'),
 '%1: %2 has %3, which code page 936 cannot hold.': ('%1：%2 含有 %3，GBK 编码中没有它。', '%1：%2 含有 %3，GBK 編碼中沒有它。'),
 '%1: %2 has %3, a control character that would print as nothing.': ('%1：%2 含有 %3，这是打印不出来的控制字符。', '%1：%2 含有 %3，這是列印不出來的控制字元。'),
 '%1: %2 has %3, control characters that would print as nothing.': ('%1：%2 含有 %3，这些是打印不出来的控制字符。', '%1：%2 含有 %3，這些是列印不出來的控制字元。'),
 '%1: %2 needs %3 cells but the area has %4; its first characters would not print.': ('%1：%2 需要 %3 格，但该区域只有 %4 格；开头的字符将打印不出来。', '%1：%2 需要 %3 格，但該區域只有 %4 格；開頭的字元將列印不出來。'),
 'warning: %1: %2 does not fit even at 2 mm; only what fits is printed.': ('警告：%1：%2 缩到 2 毫米仍放不下；只打印放得下的部分。', '警告：%1：%2 縮到 2 公釐仍放不下；只列印放得下的部分。'),
 '%1: %2 does not fit even at 2 mm; only what fits is printed.': ('%1：%2 缩到 2 毫米仍放不下；只打印放得下的部分。', '%1：%2 縮到 2 公釐仍放不下；只列印放得下的部分。'),
 '1 value has characters that would not print; nothing was printed.': ('有 1 个值含有打印不出来的字符；未打印任何内容。', '有 1 個值含有列印不出來的字元；未列印任何內容。'),
 '%1 values have characters that would not print; nothing was printed.': ('有 %1 个值含有打印不出来的字符；未打印任何内容。', '有 %1 個值含有列印不出來的字元；未列印任何內容。'),
 '1 value overflows its area and --strict is given; nothing was printed.': ('有 1 个值超出其区域，且给出了 --strict；未打印任何内容。', '有 1 個值超出其區域，且給出了 --strict；未列印任何內容。'),
 '%1 values overflow their areas and --strict is given; nothing was printed.': ('有 %1 个值超出其区域，且给出了 --strict；未打印任何内容。', '有 %1 個值超出其區域，且給出了 --strict；未列印任何內容。'),
 'printed on %1': ('已在 %1 上打印', '已在 %1 上列印'),
 'correction %1 (%2).': ('校正 %1（%2）。', '校正 %1（%2）。'),
 'the calibration saved for printer "%1", with the command line\'s values': ('打印机“%1”保存的校准，并采用命令行给出的值', '印表機「%1」儲存的校準，並採用命令列給出的值'),
 'the calibration saved for printer "%1"': ('打印机“%1”保存的校准', '印表機「%1」儲存的校準'),
 'no calibration is saved for printer "%1"': ('打印机“%1”没有保存的校准', '印表機「%1」沒有儲存的校準'),
 'the command line': ('命令行', '命令列'),
 'no calibration': ('无校准', '無校準'),
 '1 bill printed as one job.': ('1 张票据作为一个打印作业打印。', '1 張票據作為一個列印工作列印。'),
 '%1 bills printed as one job.': ('%1 张票据作为一个打印作业打印。', '%1 張票據作為一個列印工作列印。'),
 'no calibration profile is saved for printer "%1" in %2.': ('%2 中没有为打印机“%1”保存的校准配置。', '%2 中沒有為印表機「%1」儲存的校準設定。'),
 '--left, --top, --ruler-h and --ruler-v go with --save.': ('--left、--top、--ruler-h 和 --ruler-v 须与 --save 同用。', '--left、--top、--ruler-h 和 --ruler-v 須與 --save 同用。'),
 '--save needs both --left MM and --top MM.': ('--save 需要同时给出 --left 毫米 和 --top 毫米。', '--save 需要同時給出 --left 公釐 和 --top 公釐。'),
 '--save needs --printer NAME: calibration profiles are kept per printer.': ('--save 需要 --printer 名称：校准配置按打印机保存。', '--save 需要 --printer 名稱：校準設定按印表機儲存。'),
 'The input ended before the distances were given; nothing was saved.': ('输入在给出距离之前结束；未保存任何内容。', '輸入在給出距離之前結束；未儲存任何內容。'),
 'Measure on the printed page, in millimetres:': ('请在打印出的校准页上测量，单位为毫米：', '請在列印出的校準頁上測量，單位為公釐：'),
 "  the vertical line's distance from the paper's left edge: ": ('  竖线到纸张左边缘的距离：', '  直線到紙張左邊緣的距離：'),
 "  the horizontal line's distance from the paper's top edge: ": ('  横线到纸张上边缘的距离：', '  橫線到紙張上邊緣的距離：'),
 '  the length of the horizontal ruler, 200 mm when exact (Enter to skip): ': ('  横向标尺的长度，准确时为 200 毫米（按 Enter 跳过）：', '  橫向尺規的長度，準確時為 200 公釐（按 Enter 略過）：'),
 '  the length of the vertical ruler, 80 mm when exact (Enter to skip): ': ('  纵向标尺的长度，准确时为 80 毫米（按 Enter 跳过）：', '  縱向尺規的長度，準確時為 80 公釐（按 Enter 略過）：'),
 'Please type a number of millimetres from %1 to %2.': ('请输入 %1 到 %2 之间的毫米数。', '請輸入 %1 到 %2 之間的公釐數。'),
 '%1: %2 (saved in %3)': ('%1：%2（已保存到 %3）', '%1：%2（已儲存到 %3）'),
 'The template has no area "%1".': ('模板中没有区域“%1”。', '範本中沒有區域「%1」。'),
 'The batch file has no header row.': ('批量文件没有标题行。', '批次檔案沒有標題列。'),
 'The batch file has no bill rows after its header.': ('批量文件的标题行之后没有票据行。', '批次檔案的標題列之後沒有票據列。'),
 'row %1, column %2: the template has no area "%3".': ('第 %1 行第 %2 列：模板中没有区域“%3”。', '第 %1 列第 %2 欄：範本中沒有區域「%3」。'),
 'row %1, column %2 has no area identifier.': ('第 %1 行第 %2 列没有区域编号。', '第 %1 列第 %2 欄沒有區域編號。'),
 'Row %1 has %2 fields but the header has %3.': ('第 %1 行有 %2 个字段，但标题行有 %3 个。', '第 %1 列有 %2 個欄位，但標題列有 %3 個。'),
 'a command is needed: match, calc, register or unregister.': ('需要一个命令：match、calc、register 或 unregister。', '需要一個命令：match、calc、register 或 unregister。'),
 '--port goes only with match and calc.': ('--port 只能与 match 和 calc 同用。', '--port 只能與 match 和 calc 同用。'),
 '%1 takes at most one library path.': ('%1 至多接受一个库路径。', '%1 至多接受一個程式庫路徑。'),
 "expected 'match' or 'calc ACCOUNT SERVICE DATE CHECKNO BALANCE'.": ("应为 'match' 或 'calc 账号 业务类型 日期 支票号码 金额'。", "應為 'match' 或 'calc 帳號 業務類型 日期 支票號碼 金額'。"),
 'cannot create KADENZ.KadenzCtrl.1 (%1): %2; register libKadenz.so first': ('无法创建 KADENZ.KadenzCtrl.1（%1）：%2；请先注册 libKadenz.so', '無法建立 KADENZ.KadenzCtrl.1（%1）：%2；請先註冊 libKadenz.so'),
 'cannot create KADENZ.KadenzCtrl.1 (%1): %2': ('无法创建 KADENZ.KadenzCtrl.1（%1）：%2', '無法建立 KADENZ.KadenzCtrl.1（%1）：%2'),
 '%1 is not registered in %2 or %3': ('%1 未在 %2 或 %3 中注册', '%1 未在 %2 或 %3 中註冊'),
 '%1 is not registered in %2': ('%1 未在 %2 中注册', '%1 未在 %2 中註冊'),
 'cannot create KADENZ.KadenzCtrl.1 (%1)': ('无法创建 KADENZ.KadenzCtrl.1（%1）', '無法建立 KADENZ.KadenzCtrl.1（%1）'),
 'SetParam failed.': ('SetParam 调用失败。', 'SetParam 呼叫失敗。'),
 '%1 failed: %2.': ('%1 失败：%2。', '%1 失敗：%2。'),
 '--system goes only with register and unregister.': ('--system 只能与 register 和 unregister 同用。', '--system 只能與 register 和 unregister 同用。'),
 'cannot open the script %1.': ('无法打开脚本 %1。', '無法開啟指令碼 %1。'),
 '%1 has no type library (DllGetTypeLibrary: %2).': ('%1 没有类型库（DllGetTypeLibrary：%2）。', '%1 沒有型別程式庫（DllGetTypeLibrary：%2）。'),
 'cannot load %1: %2.': ('无法加载 %1：%2。', '無法載入 %1：%2。'),
 'cannot load %1: %2': ('无法加载 %1：%2', '無法載入 %1：%2'),
 'cannot create %1: %2.': ('无法创建 %1：%2。', '無法建立 %1：%2。'),
 '--link needs a path.': ('--link 需要一个路径。', '--link 需要一個路徑。'),
 '--match needs 10 upper-case hexadecimal digits.': ('--match 需要 10 位大写十六进制数字。', '--match 需要 10 位大寫十六進位數字。'),
 'cannot use the script %1.': ('无法使用脚本 %1。', '無法使用指令碼 %1。'),
 '%1: bad script line: %2': ('%1：脚本行有误：%2', '%1：指令碼列有誤：%2'),
 'cannot make a pseudo-terminal: %1.': ('无法创建伪终端：%1。', '無法建立虛擬終端機：%1。'),
 'cannot link %1: %2.': ('无法创建链接 %1：%2。', '無法建立連結 %1：%2。'),
 'row %1, column %2 ("%3"): %4': ('第 %1 行第 %2 列（“%3”）：%4', '第 %1 列第 %2 欄（「%3」）：%4'),
 'row %1: %2': ('第 %1 行：%2', '第 %1 列：%2'),
 'the bill profile %1: %2': ('票据配置 %1：%2', '票據設定 %1：%2'),
 '%1; nothing was printed.': ('%1；未打印任何内容。', '%1；未列印任何內容。'),
 '%1: %2': ('%1：%2', '%1：%2'),
}

if __name__ == '__main__':
    both = dict(designer.T)
    both.update(T)
    designer.T.clear()
    designer.T.update(both)
    missing = designer.fill(os.path.join(here, 'cli-messages_zh_CN.ts'), 0)
    missing += designer.fill(os.path.join(here, 'cli-messages_zh_TW.ts'), 1)
    for m in sorted(set(missing)):
        print('untranslated:', m, file=sys.stderr)
    sys.exit(1 if missing else 0)
