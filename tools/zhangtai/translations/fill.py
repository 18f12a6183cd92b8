#!/usr/bin/env python3
# Fills the desk's .ts files from the table below (source text -> Simplified, Traditional).
# Run after `lupdate` has added new source texts:
#   cd tools/zhangtai && lupdate -no-obsolete -locations none *.cpp *.h ../../register/*.cpp \
#     ../../register/*.h -ts translations/zhangtai_zh_CN.ts translations/zhangtai_zh_TW.ts
#   python3 translations/fill.py
# A source text missing from the table is left unfinished and reported.
import os
import sys
import xml.etree.ElementTree as ET

T = {
 '&Print': ('打印(&P)', '列印(&P)'),
 'Bill type': ('票据类型', '票據類型'),
 'Cheque book': ('支票簿', '支票簿'),
 'From the payee book': ('从收款人簿选择', '從收款人簿選擇'),
 'There is no bill type %1.': ('没有票据类型 %1。', '沒有票據類型 %1。'),
 'The template name %1 is not valid.': ('模板名称 %1 无效。', '範本名稱 %1 無效。'),
 'The template %1 cannot be opened: %2': ('无法打开模板 %1：%2', '無法開啟範本 %1：%2'),
 '%1 (account %2, next %3, %4 left)': ('%1（账号 %2，下一号 %3，剩余 %4 张）', '%1（帳號 %2，下一號 %3，剩餘 %4 張）'),
 'YYYY-MM-DD, empty: today': ('年-月-日，留空为今天', '年-月-日，留空為今天'),
 'No bill type is chosen.': ('未选择票据类型。', '未選擇票據類型。'),
 'The payment password cannot be computed: %1': ('无法计算支付密码：%1', '無法計算支付密碼：%1'),
 'The payment-password control cannot be used: %1': ('无法使用支付密码控件：%1', '無法使用支付密碼元件：%1'),
 'The payment-password device on port COM%1 did not give a password (%2). Check that it is plugged in and switched on, then print again; nothing was printed.':
   ('COM%1 口上的支付密码器没有给出密码（%2）。请检查密码器已连接并已开机，然后重新打印；本次没有打印任何内容。',
    'COM%1 埠上的支付密碼器沒有給出密碼（%2）。請檢查密碼器已連接並已開機，然後重新列印；本次沒有列印任何內容。'),
 'code %1': ('代码 %1', '代碼 %1'),
 'Choose a cheque book that has numbers left.': ('请选择还有剩余号码的支票簿。', '請選擇還有剩餘號碼的支票簿。'),
 'The password area is empty; the bill is not printed.': ('密码栏为空，票据不予打印。', '密碼欄為空，票據不予列印。'),
 'the printer refused the job: %1': ('打印机拒绝了打印任务：%1', '印表機拒絕了列印工作：%1'),
 'The printer %1 refused the bill: %2. The number %3 was not used.': ('打印机 %1 拒绝打印该票据：%2。号码 %3 未被占用。', '印表機 %1 拒絕列印該票據：%2。號碼 %3 未被佔用。'),
 'The printer %1 refused the bill: %2. The number %3 is recorded as void.': ('打印机 %1 拒绝打印该票据：%2。号码 %3 已记为作废。', '印表機 %1 拒絕列印該票據：%2。號碼 %3 已記為作廢。'),
 'Did the bill number %1 come out right?': ('号码为 %1 的票据打印正确吗？', '號碼為 %1 的票據列印正確嗎？'),
 'came out wrong': ('打印错误', '列印錯誤'),
 'A bill to %1 of the same amount and date was printed already. Print this one too?': ('已经给 %1 打印过金额和日期相同的票据。仍要打印这一张吗？', '已經給 %1 列印過金額和日期相同的票據。仍要列印這一張嗎？'),
 'The bill number %1 was printed and recorded.': ('号码为 %1 的票据已打印并登记。', '號碼為 %1 的票據已列印並登記。'),
 'The number %1 was recorded as spoiled; printing again.': ('号码 %1 已登记为作废（打坏），正在重新打印。', '號碼 %1 已登記為作廢（印壞），正在重新列印。'),
 'Book': ('支票簿', '支票簿'),
 'Account': ('账号', '帳號'),
 'First number': ('起始号码', '起始號碼'),
 'Sheets': ('张数', '張數'),
 'Next number': ('下一号码', '下一號碼'),
 'Left': ('剩余', '剩餘'),
 '&Register the book': ('登记支票簿(&R)', '登記支票簿(&R)'),
 '&Void the next number...': ('作废下一号码(&V)...', '作廢下一號碼(&V)...'),
 'Name': ('名称', '名稱'),
 'used up': ('已用完', '已用完'),
 'The cheque book %1 was registered.': ('支票簿 %1 已登记。', '支票簿 %1 已登記。'),
 'Why is the next number of %1 voided?': ('作废 %1 的下一号码的原因：', '作廢 %1 的下一號碼的原因：'),
 'The number %1 was voided.': ('号码 %1 已作废。', '號碼 %1 已作廢。'),
 'Bill desk': ('票据打印台', '票據列印台'),
 '&Fill a bill': ('填写票据(&F)', '填寫票據(&F)'),
 '&Register': ('登记簿(&R)', '登記簿(&R)'),
 '&Cheque books': ('支票簿(&C)', '支票簿(&C)'),
 'Signed in as %1': ('当前操作员：%1', '目前操作員：%1'),
 'The bill number %1 to %2 (%3 yuan) was sent to the printer at %4, but the desk ended before you said how it came out. Is it on paper and right?':
   ('号码为 %1、收款人为 %2（%3 元）的票据已于 %4 送往打印机，但程序在您确认打印结果前结束了。该票据已正确打印在纸上吗？',
    '號碼為 %1、收款人為 %2（%3 元）的票據已於 %4 送往印表機，但程式在您確認列印結果前結束了。該票據已正確列印在紙上嗎？'),
 'not confirmed after the desk ended': ('程序结束后未确认', '程式結束後未確認'),
 'from YYYY-MM-DD': ('起始日期 年-月-日', '起始日期 年-月-日'),
 'to YYYY-MM-DD': ('截止日期 年-月-日', '截止日期 年-月-日'),
 'payee': ('收款人', '收款人'),
 'amount from': ('金额下限', '金額下限'),
 'amount to': ('金额上限', '金額上限'),
 'number': ('号码', '號碼'),
 'operator': ('操作员', '操作員'),
 'any state': ('全部状态', '全部狀態'),
 '&Search': ('查询(&S)', '查詢(&S)'),
 'Number': ('号码', '號碼'),
 'State': ('状态', '狀態'),
 'Payee': ('收款人', '收款人'),
 'Amount': ('金额', '金額'),
 'Date': ('日期', '日期'),
 'Purpose': ('用途', '用途'),
 'Operator': ('操作员', '操作員'),
 'Printer': ('打印机', '印表機'),
 'Time': ('时间', '時間'),
 'A date is written YYYY-MM-DD, not "%1".': ('日期应写作 年-月-日，而不是“%1”。', '日期應寫作 年-月-日，而不是「%1」。'),
 '%1 records: %2 printed for %3 yuan, %4 spoiled, %5 void, %6 awaiting an answer': ('共 %1 条记录：已打印 %2 张，合计 %3 元；打坏 %4 张；作废 %5 张；待确认 %6 张', '共 %1 筆記錄：已列印 %2 張，合計 %3 元；印壞 %4 張；作廢 %5 張；待確認 %6 張'),
 'Sign in to the bill desk': ('登录票据打印台', '登入票據列印台'),
 'Password': ('密码', '密碼'),
 'Choose a new password (at least 6 characters).': ('请设置新密码（至少 6 个字符）。', '請設定新密碼（至少 6 個字元）。'),
 'New password': ('新密码', '新密碼'),
 'Repeat it': ('再次输入', '再次輸入'),
 'Sign in': ('登录', '登入'),
 'The password of %1 must be replaced before the desk opens.': ('%1 的密码必须先更换才能进入。', '%1 的密碼必須先更換才能進入。'),
 'The two new passwords differ.': ('两次输入的新密码不一致。', '兩次輸入的新密碼不一致。'),
 'The new password must differ from the old one.': ('新密码不能与旧密码相同。', '新密碼不能與舊密碼相同。'),
 'Date of issue': ('出票日期', '出票日期'),
 'Service code': ('业务类型', '業務類型'),
 '%1 is empty.': ('%1 未填写。', '%1 未填寫。'),
 'The template control %1 cannot be created (%2).': ('无法创建模板控件 %1（%2）。', '無法建立範本元件 %1（%2）。'),
 'The template control has no window.': ('模板控件没有窗口。', '範本元件沒有視窗。'),
 'A cheque book needs a name.': ('支票簿需要名称。', '支票簿需要名稱。'),
 'The first number "%1" is not 1 to %2 digits.': ('起始号码“%1”不是 1 到 %2 位数字。', '起始號碼「%1」不是 1 到 %2 位數字。'),
 'A cheque book has 1 to %1 sheets, not %2.': ('支票簿的张数应为 1 到 %1，而不是 %2。', '支票簿的張數應為 1 到 %1，而不是 %2。'),
 'The last number %1 has more digits than the first number %2.': ('最后一个号码 %1 的位数多于起始号码 %2。', '最後一個號碼 %1 的位數多於起始號碼 %2。'),
 'A cheque book named %1 exists already.': ('名为 %1 的支票簿已存在。', '名為 %1 的支票簿已存在。'),
 'The numbers %1 to %2 overlap the cheque book %3.': ('号码 %1 至 %2 与支票簿 %3 重叠。', '號碼 %1 至 %2 與支票簿 %3 重疊。'),
 'There is no cheque book %1.': ('没有支票簿 %1。', '沒有支票簿 %1。'),
 'The cheque book %1 is used up.': ('支票簿 %1 已用完。', '支票簿 %1 已用完。'),
 'The number %1 of the cheque book %2 was taken meanwhile; the next one is %3.': ('支票簿 %2 的号码 %1 刚被占用，下一号码是 %3。', '支票簿 %2 的號碼 %1 剛被佔用，下一號碼是 %3。'),
 'The number %1 of the cheque book %2 was taken meanwhile.': ('支票簿 %2 的号码 %1 刚被占用。', '支票簿 %2 的號碼 %1 剛被佔用。'),
 'The record %1 is not waiting to be confirmed.': ('记录 %1 不在待确认状态。', '記錄 %1 不在待確認狀態。'),
 'Voiding a number needs a reason.': ('作废号码需要填写原因。', '作廢號碼需要填寫原因。'),
 'The database %1 cannot be used: %2. It was left as it is; restore it from a backup or ask the administrator.':
   ('数据库 %1 无法使用：%2。文件未作任何改动；请从备份恢复或联系管理员。', '資料庫 %1 無法使用：%2。檔案未作任何變動；請從備份還原或聯絡管理員。'),
 'the file cannot be read (%1)': ('文件无法读取（%1）', '檔案無法讀取（%1）'),
 'the file is empty': ('文件为空', '檔案為空'),
 'the file is not a database': ('文件不是数据库', '檔案不是資料庫'),
 'it is damaged (%1)': ('数据库已损坏（%1）', '資料庫已損壞（%1）'),
 'it is not a database of this program': ('它不是本程序的数据库', '它不是本程式的資料庫'),
 'it was made by a newer release (schema %1; this release knows %2)': ('它由更新的版本创建（结构版本 %1，本版本支持 %2）', '它由較新的版本建立（結構版本 %1，本版本支援 %2）'),
 'the table %1 is missing': ('缺少数据表 %1', '缺少資料表 %1'),
 'it has no schema version': ('缺少结构版本', '缺少結構版本'),
 'using it': ('使用时', '使用時'),
 'The database %1 failed while %2: %3': ('数据库 %1 在%2出错：%3', '資料庫 %1 在%2出錯：%3'),
 'The database %1 cannot start a transaction: %2': ('数据库 %1 无法开始事务：%2', '資料庫 %1 無法開始交易：%2'),
 'The database %1 cannot save the change: %2': ('数据库 %1 无法保存修改：%2', '資料庫 %1 無法儲存變更：%2'),
 'The folder %1 cannot be made.': ('无法创建文件夹 %1。', '無法建立資料夾 %1。'),
 'The workgroup file %1 cannot be made: %2': ('无法创建工作组文件 %1：%2', '無法建立工作群組檔案 %1：%2'),
 'The template %1 cannot be copied into %2.': ('无法将模板 %1 复制到 %2。', '無法將範本 %1 複製到 %2。'),
 'The name or the password is wrong.': ('用户名或密码错误。', '使用者名稱或密碼錯誤。'),
 'The account %1 is disabled.': ('账户 %1 已停用。', '帳戶 %1 已停用。'),
 'A password needs at least %1 characters.': ('密码至少需要 %1 个字符。', '密碼至少需要 %1 個字元。'),
 'There is no account %1.': ('没有账户 %1。', '沒有帳戶 %1。'),
 'An account needs a name.': ('账户需要名称。', '帳戶需要名稱。'),
 'The account %1 exists already.': ('账户 %1 已存在。', '帳戶 %1 已存在。'),
 'A payee needs a name.': ('收款人需要名称。', '收款人需要名稱。'),
 'The payee %1 with the account %2 is in the book already.': ('账号为 %2 的收款人 %1 已在收款人簿中。', '帳號為 %2 的收款人 %1 已在收款人簿中。'),
 '%1 is not in the payee book. Save it?': ('收款人簿中没有 %1。要保存吗？', '收款人簿中沒有 %1。要儲存嗎？'),
 'Portrait': ('纵向', '直向'),
 'Landscape': ('横向', '橫向'),
 'At the left edge': ('靠左', '靠左'),
 'At the right edge': ('靠右', '靠右'),
 'Centred': ('居中', '置中'),
 'as the bill profile says': ('按票据配置', '依票據設定'),
 'Offered for filling': ('可供填写', '可供填寫'),
 '&Save': ('保存(&S)', '儲存(&S)'),
 'Orientation': ('打印方向', '列印方向'),
 'Placement on a landscape page': ('横向纸张上的位置', '橫向紙張上的位置'),
 'Move left by': ('向左移动', '向左移動'),
 'Move up by': ('向上移动', '向上移動'),
 'Password device port (COM)': ('密码器端口（COM）', '密碼器連接埠（COM）'),
 'Saved.': ('已保存。', '已儲存。'),
 '&Settings': ('票据设置(&S)', '票據設定(&S)'),
 'The pinyin transliterator is not available (%1).': ('拼音转换不可用（%1）。', '拼音轉換不可用（%1）。'),
 # The register on a PostgreSQL server and the administrator's copy command.
 "The register's settings in %1 cannot be used: %2": ('%1 中的登记簿设置无法使用：%2', '%1 中的登記簿設定無法使用：%2'),
 'the file cannot be read': ('无法读取该文件', '無法讀取該檔案'),
 "[Register] holds a password in clear. Remove it; the password belongs in the user's ~/.pgpass or a service file.":
   ('[Register] 中有明文密码。请删除它；密码应放在用户的 ~/.pgpass 或服务文件中。',
    '[Register] 中有明文密碼。請刪除它；密碼應放在使用者的 ~/.pgpass 或服務檔案中。'),
 'the driver "%1" is not known (SQLite or PostgreSQL)': ('未知的驱动“%1”（应为 SQLite 或 PostgreSQL）', '未知的驅動程式「%1」（應為 SQLite 或 PostgreSQL）'),
 'the port "%1" is not 1 to 65535': ('端口“%1”不在 1 到 65535 之间', '連接埠「%1」不在 1 到 65535 之間'),
 'a PostgreSQL register needs a Service or a Database': ('PostgreSQL 登记簿需要指定 Service 或 Database', 'PostgreSQL 登記簿需要指定 Service 或 Database'),
 'The register %1 cannot be reached: %2. Check the server, the [Register] settings in sysconfig.ini and the password in ~/.pgpass.':
   ('无法连接登记簿 %1：%2。请检查服务器、sysconfig.ini 中的 [Register] 设置以及 ~/.pgpass 中的密码。',
    '無法連線登記簿 %1：%2。請檢查伺服器、sysconfig.ini 中的 [Register] 設定以及 ~/.pgpass 中的密碼。'),
 "Qt's PostgreSQL driver is not installed (libqt6sql6-psql)": ('未安装 Qt 的 PostgreSQL 驱动（libqt6sql6-psql）', '未安裝 Qt 的 PostgreSQL 驅動程式（libqt6sql6-psql）'),
 'it holds tables of another program (%1)': ('其中有其他程序的表（%1）', '其中有其他程式的資料表（%1）'),
 'The register %1 cannot take the rows of %2: %3': ('登记簿 %1 无法写入 %2 的记录：%3', '登記簿 %1 無法寫入 %2 的記錄：%3'),
 'The register %1 cannot take a row of %2: %3': ('登记簿 %1 无法写入 %2 的一条记录：%3', '登記簿 %1 無法寫入 %2 的一筆記錄：%3'),
 '"%1" is not postgresql://USER@HOST:PORT/DATABASE.': ('“%1”不是 postgresql://用户@主机:端口/数据库 形式。', '「%1」不是 postgresql://使用者@主機:連接埠/資料庫 形式。'),
 'The address of a register holds no password and no options: the password belongs in ~/.pgpass, options in a service.':
   ('登记簿地址中不能含密码或选项：密码应放在 ~/.pgpass 中，选项应放在服务文件中。',
    '登記簿位址中不能含密碼或選項：密碼應放在 ~/.pgpass 中，選項應放在服務檔案中。'),
 'There is no register %1.': ('没有登记簿 %1。', '沒有登記簿 %1。'),
 '%1 exists already; a register is copied into a new file only.': ('%1 已存在；登记簿只能复制到新文件中。', '%1 已存在；登記簿只能複製到新檔案中。'),
 'The register %1 cannot be reached: %2': ('无法连接登记簿 %1：%2', '無法連線登記簿 %1：%2'),
 'The database %1 is not empty (it holds %2); a register is copied into an empty database only.':
   ('数据库 %1 不是空的（其中有 %2）；登记簿只能复制到空数据库中。', '資料庫 %1 不是空的（其中有 %2）；登記簿只能複製到空資料庫中。'),
 'The registers %1 and %2 are of different schemas.': ('登记簿 %1 和 %2 的结构版本不同。', '登記簿 %1 和 %2 的結構版本不同。'),
 'The copy of %1 has %2 rows, the register %3 has %4; nothing was saved.': ('%1 的副本有 %2 行，而登记簿 %3 有 %4 行；未保存任何内容。', '%1 的副本有 %2 列，而登記簿 %3 有 %4 列；未儲存任何內容。'),
}


def fill(path, column):
    tree = ET.parse(path)
    missing = []
    for message in tree.iter('message'):
        source = message.find('source').text
        translation = message.find('translation')
        if source in T:
            translation.text = T[source][column]
            translation.attrib.pop('type', None)
        else:
            missing.append(source)
    tree.write(path, encoding='utf-8', xml_declaration=True)
    return missing


here = os.path.dirname(os.path.abspath(__file__))
missing = fill(os.path.join(here, 'zhangtai_zh_CN.ts'), 0)
fill(os.path.join(here, 'zhangtai_zh_TW.ts'), 1)
for m in missing:
    print('not translated:', m, file=sys.stderr)
sys.exit(1 if missing else 0)
