<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="zh_CN">
<context>
    <name>BatchPanel</name>
    <message>
        <source>No file is imported.</source>
        <translation>尚未导入文件。</translation>
    </message>
    <message>
        <source>&amp;Import a file...</source>
        <translation>导入文件(&amp;I)...</translation>
    </message>
    <message>
        <source>Field</source>
        <translation>栏目</translation>
    </message>
    <message>
        <source>Column of the file</source>
        <translation>文件中的列</translation>
    </message>
    <message>
        <source>&amp;Check the rows</source>
        <translation>检查各行(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Print the batch</source>
        <translation>批量打印(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <translation>继续打印(&amp;R)</translation>
    </message>
    <message>
        <source>Bill type</source>
        <translation>票据类型</translation>
    </message>
    <message>
        <source>Cheque book</source>
        <translation>支票簿</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Unfinished batches</source>
        <translation>未完成的批次</translation>
    </message>
    <message>
        <source>Import a batch</source>
        <translation>导入批量数据</translation>
    </message>
    <message>
        <source>Tables (*.csv *.xlsx *.xls *.txt);;All files (*)</source>
        <translation>表格 (*.csv *.xlsx *.xls *.txt);;所有文件 (*)</translation>
    </message>
    <message>
        <source>%1 (%2, %3 of %4 printed)</source>
        <translation>%1（%2，已打印 %3/%4）</translation>
    </message>
    <message>
        <source>The file cannot be imported: %1</source>
        <translation>无法导入该文件：%1</translation>
    </message>
    <message>
        <source>The file %1 has no rows below its header.</source>
        <translation>文件 %1 在表头下没有数据行。</translation>
    </message>
    <message>
        <source>%1: %2 rows</source>
        <translation>%1：%2 行</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>（无）</translation>
    </message>
    <message>
        <source>Import a file first.</source>
        <translation>请先导入文件。</translation>
    </message>
    <message>
        <source>Row %1, column %2: %3</source>
        <translation>第 %1 行，“%2”列：%3</translation>
    </message>
    <message>
        <source>Row %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>Every row can be printed.</source>
        <translation>所有行均可打印。</translation>
    </message>
    <message>
        <source>%1 problems; nothing is printed until they are mended.</source>
        <translation>有 %1 个问题；改正之前不打印任何票据。</translation>
    </message>
    <message>
        <source>Choose a cheque book that has numbers left.</source>
        <translation>请选择还有剩余号码的支票簿。</translation>
    </message>
    <message>
        <source>The batch %1 is not open.</source>
        <translation>批次 %1 未处于待打印状态。</translation>
    </message>
    <message>
        <source>The batch is printed.</source>
        <translation>该批次已打印完毕。</translation>
    </message>
    <message>
        <source>Bills of the batch await an answer.</source>
        <translation>该批次有票据等待确认打印结果。</translation>
    </message>
    <message>
        <source>The cheque book %1 has %2 numbers left; the batch needs %3. Nothing was printed.</source>
        <translation>支票簿 %1 只剩 %2 个号码，该批次需要 %3 个。没有打印任何票据。</translation>
    </message>
    <message>
        <source>Row %1: %2 The batch stopped; resume it to print the rest.</source>
        <translation>第 %1 行：%2 批量打印已停止；请继续打印其余票据。</translation>
    </message>
    <message>
        <source>the printer refused the job: %1</source>
        <translation>打印机拒绝了打印任务：%1</translation>
    </message>
    <message>
        <source>The printer %1 refused the bill of row %2: %3. The number %4 was not used; the batch stopped.</source>
        <translation>打印机 %1 拒绝打印第 %2 行的票据：%3。号码 %4 未被占用；批量打印已停止。</translation>
    </message>
    <message>
        <source>The printer %1 refused the bill of row %2: %3. The number %4 is recorded as void; the batch stopped.</source>
        <translation>打印机 %1 拒绝打印第 %2 行的票据：%3。号码 %4 已记为作废；批量打印已停止。</translation>
    </message>
    <message>
        <source>Row %1 sent on number %2.</source>
        <translation>第 %1 行已按号码 %2 送往打印机。</translation>
    </message>
    <message>
        <source>The batch is printed: %1 bills.</source>
        <translation>该批次已打印完毕：共 %1 张。</translation>
    </message>
    <message>
        <source>%1 of %2 bills of the batch are printed; resume it to print the rest.</source>
        <translation>该批次 %2 张中已打印 %1 张；请继续打印其余票据。</translation>
    </message>
    <message>
        <source>The bills numbered %1 to %2 (%3 bills) of the batch were sent to the printer. Did all of them come out right?</source>
        <translation>号码 %1 至 %2 的票据（共 %3 张）已送往打印机。全部打印正确吗？</translation>
    </message>
    <message>
        <source>Which number is the first that did not come out right? The bills before it are recorded as printed, it and those after it as spoiled, and the batch prints them again on the next numbers.</source>
        <translation>第一张打印错误的票据号码是多少？之前的票据登记为已打印，该张及其后的票据登记为作废（打坏），并按后续号码重新打印。</translation>
    </message>
    <message>
        <source>"%1" is none of the numbers %2 to %3; those bills wait for an answer.</source>
        <translation>“%1”不是 %2 至 %3 中的号码；这些票据仍等待确认。</translation>
    </message>
    <message>
        <source>did not come out right in batch %1</source>
        <translation>批次 %1 中打印错误</translation>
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
        <translation>业务类型</translation>
    </message>
    <message>
        <source>%1 is empty.</source>
        <translation>%1 未填写。</translation>
    </message>
</context>
<context>
    <name>BillFormTr</name>
    <message>
        <source>The template control %1 cannot be created (%2).</source>
        <translation>无法创建模板控件 %1（%2）。</translation>
    </message>
    <message>
        <source>The template control has no window.</source>
        <translation>模板控件没有窗口。</translation>
    </message>
</context>
<context>
    <name>BillPanel</name>
    <message>
        <source>&amp;Print</source>
        <translation>打印(&amp;P)</translation>
    </message>
    <message>
        <source>Bill type</source>
        <translation>票据类型</translation>
    </message>
    <message>
        <source>Cheque book</source>
        <translation>支票簿</translation>
    </message>
    <message>
        <source>From the payee book</source>
        <translation>从收款人簿选择</translation>
    </message>
    <message>
        <source>YYYY-MM-DD, empty: today</source>
        <translation>年-月-日，留空为今天</translation>
    </message>
    <message>
        <source>No bill type is chosen.</source>
        <translation>未选择票据类型。</translation>
    </message>
    <message>
        <source>The payment password cannot be computed: %1</source>
        <translation>无法计算支付密码：%1</translation>
    </message>
    <message>
        <source>Choose a cheque book that has numbers left.</source>
        <translation>请选择还有剩余号码的支票簿。</translation>
    </message>
    <message>
        <source>the printer refused the job: %1</source>
        <translation>打印机拒绝了打印任务：%1</translation>
    </message>
    <message>
        <source>The printer %1 refused the bill: %2. The number %3 was not used.</source>
        <translation>打印机 %1 拒绝打印该票据：%2。号码 %3 未被占用。</translation>
    </message>
    <message>
        <source>The printer %1 refused the bill: %2. The number %3 is recorded as void.</source>
        <translation>打印机 %1 拒绝打印该票据：%2。号码 %3 已记为作废。</translation>
    </message>
    <message>
        <source>Did the bill number %1 come out right?</source>
        <translation>号码为 %1 的票据打印正确吗？</translation>
    </message>
    <message>
        <source>came out wrong</source>
        <translation>打印错误</translation>
    </message>
    <message>
        <source>A bill to %1 of the same amount and date was printed already. Print this one too?</source>
        <translation>已经给 %1 打印过金额和日期相同的票据。仍要打印这一张吗？</translation>
    </message>
    <message>
        <source>The bill number %1 was printed and recorded.</source>
        <translation>号码为 %1 的票据已打印并登记。</translation>
    </message>
    <message>
        <source>The number %1 was recorded as spoiled; printing again.</source>
        <translation>号码 %1 已登记为作废（打坏），正在重新打印。</translation>
    </message>
    <message>
        <source>%1 is not in the payee book. Save it?</source>
        <translation>收款人簿中没有 %1。要保存吗？</translation>
    </message>
    <message>
        <source>There is no record %1.</source>
        <translation>没有记录 %1。</translation>
    </message>
    <message>
        <source>The number %1 was voided blank: there is no bill to print again.</source>
        <translation>号码 %1 是空白作废的，没有可重新打印的票据。</translation>
    </message>
    <message>
        <source>The bill number %1 is filled in again; check it and print it on the next number.</source>
        <translation>号码为 %1 的票据已重新填好；请核对后按下一号码打印。</translation>
    </message>
    <message>
        <source>The bill number %1 was printed again as number %2. Record the number %1 as spoiled (destroy that cheque)?</source>
        <translation>号码为 %1 的票据已重新打印为号码 %2。是否把号码 %1 登记为作废（并销毁该支票）？</translation>
    </message>
    <message>
        <source>printed again as number %1</source>
        <translation>已重新打印为号码 %1</translation>
    </message>
</context>
<context>
    <name>BillPrintingTr</name>
    <message>
        <source>There is no bill type %1.</source>
        <translation>没有票据类型 %1。</translation>
    </message>
    <message>
        <source>The template name %1 is not valid.</source>
        <translation>模板名称 %1 无效。</translation>
    </message>
    <message>
        <source>The template %1 cannot be opened: %2</source>
        <translation>无法打开模板 %1：%2</translation>
    </message>
    <message>
        <source>The payment-password control cannot be used: %1</source>
        <translation>无法使用支付密码控件：%1</translation>
    </message>
    <message>
        <source>The payment-password device on port COM%1 did not give a password (%2). Check that it is plugged in and switched on, then print again; nothing was printed.</source>
        <translation>COM%1 口上的支付密码器没有给出密码（%2）。请检查密码器已连接并已开机，然后重新打印；本次没有打印任何内容。</translation>
    </message>
    <message>
        <source>code %1</source>
        <translation>代码 %1</translation>
    </message>
    <message>
        <source>The password area is empty; the bill is not printed.</source>
        <translation>密码栏为空，票据不予打印。</translation>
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
        <translation>账号</translation>
    </message>
    <message>
        <source>First number</source>
        <translation>起始号码</translation>
    </message>
    <message>
        <source>Sheets</source>
        <translation>张数</translation>
    </message>
    <message>
        <source>Next number</source>
        <translation>下一号码</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>剩余</translation>
    </message>
    <message>
        <source>&amp;Register the book</source>
        <translation>登记支票簿(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Void the next number...</source>
        <translation>作废下一号码(&amp;V)...</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Bill type</source>
        <translation>票据类型</translation>
    </message>
    <message>
        <source>used up</source>
        <translation>已用完</translation>
    </message>
    <message>
        <source>The cheque book %1 was registered.</source>
        <translation>支票簿 %1 已登记。</translation>
    </message>
    <message>
        <source>Why is the next number of %1 voided?</source>
        <translation>作废 %1 的下一号码的原因：</translation>
    </message>
    <message>
        <source>The number %1 was voided.</source>
        <translation>号码 %1 已作废。</translation>
    </message>
    <message>
        <source>%1 (account %2, next %3, %4 left)</source>
        <translation>%1（账号 %2，下一号 %3，剩余 %4 张）</translation>
    </message>
</context>
<context>
    <name>DeskWindow</name>
    <message>
        <source>Bill desk</source>
        <translation>票据打印台</translation>
    </message>
    <message>
        <source>&amp;Fill a bill</source>
        <translation>填写票据(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Register</source>
        <translation>登记簿(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Cheque books</source>
        <translation>支票簿(&amp;C)</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <translation>当前操作员：%1</translation>
    </message>
    <message>
        <source>The bill number %1 to %2 (%3 yuan) was sent to the printer at %4, but the desk ended before you said how it came out. Is it on paper and right?</source>
        <translation>号码为 %1、收款人为 %2（%3 元）的票据已于 %4 送往打印机，但程序在您确认打印结果前结束了。该票据已正确打印在纸上吗？</translation>
    </message>
    <message>
        <source>not confirmed after the desk ended</source>
        <translation>程序结束后未确认</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>票据设置(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Batches</source>
        <translation>批量打印(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Payee book</source>
        <translation>收款人簿(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Operators</source>
        <translation>操作员(&amp;O)</translation>
    </message>
</context>
<context>
    <name>OperatorsPanel</name>
    <message>
        <source>Administrator</source>
        <translation>系统管理员</translation>
    </message>
    <message>
        <source>Sign-in name</source>
        <translation>登录名</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Rights</source>
        <translation>权限</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>&amp;Add the operator</source>
        <translation>添加操作员(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Disable / enable</source>
        <translation>停用 / 启用(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Give a new first password</source>
        <translation>设置新的初始密码(&amp;G)</translation>
    </message>
    <message>
        <source>First password</source>
        <translation>初始密码</translation>
    </message>
    <message>
        <source>administrator</source>
        <translation>系统管理员</translation>
    </message>
    <message>
        <source>operator</source>
        <translation>操作员</translation>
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
        <translation>已添加 %1；首次登录时必须修改初始密码。</translation>
    </message>
    <message>
        <source>Choose an operator in the list first.</source>
        <translation>请先在列表中选择操作员。</translation>
    </message>
    <message>
        <source>You cannot disable the account you are signed in with.</source>
        <translation>不能停用您当前登录的账户。</translation>
    </message>
    <message>
        <source>%1 is disabled.</source>
        <translation>%1 已停用。</translation>
    </message>
    <message>
        <source>%1 is enabled.</source>
        <translation>%1 已启用。</translation>
    </message>
    <message>
        <source>%1 has a new first password, to be changed at the next sign-in.</source>
        <translation>%1 已设置新的初始密码，下次登录时须修改。</translation>
    </message>
</context>
<context>
    <name>PayeesPanel</name>
    <message>
        <source>name, account or pinyin initials</source>
        <translation>名称、账号或拼音首字母</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>账号</translation>
    </message>
    <message>
        <source>Bank</source>
        <translation>开户行</translation>
    </message>
    <message>
        <source>Remark</source>
        <translation>备注</translation>
    </message>
    <message>
        <source>&amp;Add as new</source>
        <translation>新增(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Save changes</source>
        <translation>保存修改(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>删除(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Import...</source>
        <translation>导入(&amp;I)...</translation>
    </message>
    <message>
        <source>Import payees</source>
        <translation>导入收款人</translation>
    </message>
    <message>
        <source>Tables (*.csv *.xlsx *.xls *.txt);;All files (*)</source>
        <translation>表格 (*.csv *.xlsx *.xls *.txt);;所有文件 (*)</translation>
    </message>
    <message>
        <source>%1 was added to the payee book.</source>
        <translation>%1 已加入收款人簿。</translation>
    </message>
    <message>
        <source>Choose a payee in the list first.</source>
        <translation>请先在列表中选择收款人。</translation>
    </message>
    <message>
        <source>%1 was saved.</source>
        <translation>%1 已保存。</translation>
    </message>
    <message>
        <source>Delete %1 (account %2) from the payee book? Bills already printed keep the payee.</source>
        <translation>从收款人簿中删除 %1（账号 %2）吗？已打印票据的收款人不受影响。</translation>
    </message>
    <message>
        <source>%1 was deleted from the payee book.</source>
        <translation>%1 已从收款人簿中删除。</translation>
    </message>
    <message>
        <source>The file cannot be imported: %1</source>
        <translation>无法导入该文件：%1</translation>
    </message>
    <message>
        <source>The first row of %1 names no column of payees' names (名称, 收款人 or name).</source>
        <translation>%1 的第一行没有收款人名称列（名称、收款人或 name）。</translation>
    </message>
    <message>
        <source>Row %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>%1 payees imported, %2 already in the book, %3 rows refused.</source>
        <translation>已导入 %1 个收款人，%2 个已在簿中，%3 行被拒绝。</translation>
    </message>
</context>
<context>
    <name>RegisterExportTr</name>
    <message>
        <source>awaiting an answer</source>
        <translation>待确认</translation>
    </message>
    <message>
        <source>printed</source>
        <translation>已打印</translation>
    </message>
    <message>
        <source>spoiled</source>
        <translation>打坏作废</translation>
    </message>
    <message>
        <source>void</source>
        <translation>空白作废</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>号码</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Payee</source>
        <translation>收款人</translation>
    </message>
    <message>
        <source>Payee's account</source>
        <translation>收款人账号</translation>
    </message>
    <message>
        <source>Payee's bank</source>
        <translation>收款人开户行</translation>
    </message>
    <message>
        <source>Amount (yuan)</source>
        <translation>金额（元）</translation>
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
        <translation>操作员</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>打印机</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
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
        <translation>金额下限</translation>
    </message>
    <message>
        <source>amount to</source>
        <translation>金额上限</translation>
    </message>
    <message>
        <source>number</source>
        <translation>号码</translation>
    </message>
    <message>
        <source>operator</source>
        <translation>操作员</translation>
    </message>
    <message>
        <source>any state</source>
        <translation>全部状态</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>查询(&amp;S)</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>号码</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Payee</source>
        <translation>收款人</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>金额</translation>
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
        <translation>操作员</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>打印机</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>A date is written YYYY-MM-DD, not "%1".</source>
        <translation>日期应写作 年-月-日，而不是“%1”。</translation>
    </message>
    <message>
        <source>%1 records: %2 printed for %3 yuan, %4 spoiled, %5 void, %6 awaiting an answer</source>
        <translation>共 %1 条记录：已打印 %2 张，合计 %3 元；打坏 %4 张；作废 %5 张；待确认 %6 张</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>导出(&amp;E)...</translation>
    </message>
    <message>
        <source>Export the register</source>
        <translation>导出登记簿</translation>
    </message>
    <message>
        <source>Excel workbook (*.xlsx);;CSV for Excel (*.csv)</source>
        <translation>Excel 工作簿 (*.xlsx);;CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>Print &amp;again on the next number</source>
        <translation>按下一号码重新打印(&amp;A)</translation>
    </message>
    <message>
        <source>The register cannot be exported: %1</source>
        <translation>无法导出登记簿：%1</translation>
    </message>
    <message>
        <source>%1 records exported to %2.</source>
        <translation>已导出 %1 条记录到 %2。</translation>
    </message>
</context>
<context>
    <name>RegisterTr</name>
    <message>
        <source>A cheque book needs a name.</source>
        <translation>支票簿需要名称。</translation>
    </message>
    <message>
        <source>The first number "%1" is not 1 to %2 digits.</source>
        <translation>起始号码“%1”不是 1 到 %2 位数字。</translation>
    </message>
    <message>
        <source>A cheque book has 1 to %1 sheets, not %2.</source>
        <translation>支票簿的张数应为 1 到 %1，而不是 %2。</translation>
    </message>
    <message>
        <source>The last number %1 has more digits than the first number %2.</source>
        <translation>最后一个号码 %1 的位数多于起始号码 %2。</translation>
    </message>
    <message>
        <source>A cheque book named %1 exists already.</source>
        <translation>名为 %1 的支票簿已存在。</translation>
    </message>
    <message>
        <source>The numbers %1 to %2 overlap the cheque book %3.</source>
        <translation>号码 %1 至 %2 与支票簿 %3 重叠。</translation>
    </message>
    <message>
        <source>There is no cheque book %1.</source>
        <translation>没有支票簿 %1。</translation>
    </message>
    <message>
        <source>The cheque book %1 is used up.</source>
        <translation>支票簿 %1 已用完。</translation>
    </message>
    <message>
        <source>The number %1 of the cheque book %2 was taken meanwhile; the next one is %3.</source>
        <translation>支票簿 %2 的号码 %1 刚被占用，下一号码是 %3。</translation>
    </message>
    <message>
        <source>The number %1 of the cheque book %2 was taken meanwhile.</source>
        <translation>支票簿 %2 的号码 %1 刚被占用。</translation>
    </message>
    <message>
        <source>The record %1 is not waiting to be confirmed.</source>
        <translation>记录 %1 不在待确认状态。</translation>
    </message>
    <message>
        <source>Voiding a number needs a reason.</source>
        <translation>作废号码需要填写原因。</translation>
    </message>
    <message>
        <source>The database %1 cannot be used: %2. It was left as it is; restore it from a backup or ask the administrator.</source>
        <translation>数据库 %1 无法使用：%2。文件未作任何改动；请从备份恢复或联系管理员。</translation>
    </message>
    <message>
        <source>the file cannot be read (%1)</source>
        <translation>文件无法读取（%1）</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>文件为空</translation>
    </message>
    <message>
        <source>the file is not a database</source>
        <translation>文件不是数据库</translation>
    </message>
    <message>
        <source>it is damaged (%1)</source>
        <translation>数据库已损坏（%1）</translation>
    </message>
    <message>
        <source>it is not a database of this program</source>
        <translation>它不是本程序的数据库</translation>
    </message>
    <message>
        <source>it was made by a newer release (schema %1; this release knows %2)</source>
        <translation>它由更新的版本创建（结构版本 %1，本版本支持 %2）</translation>
    </message>
    <message>
        <source>the table %1 is missing</source>
        <translation>缺少数据表 %1</translation>
    </message>
    <message>
        <source>it has no schema version</source>
        <translation>缺少结构版本</translation>
    </message>
    <message>
        <source>using it</source>
        <translation>使用时</translation>
    </message>
    <message>
        <source>The database %1 failed while %2: %3</source>
        <translation>数据库 %1 在%2出错：%3</translation>
    </message>
    <message>
        <source>The database %1 cannot start a transaction: %2</source>
        <translation>数据库 %1 无法开始事务：%2</translation>
    </message>
    <message>
        <source>The database %1 cannot save the change: %2</source>
        <translation>数据库 %1 无法保存修改：%2</translation>
    </message>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation>无法创建文件夹 %1。</translation>
    </message>
    <message>
        <source>The workgroup file %1 cannot be made: %2</source>
        <translation>无法创建工作组文件 %1：%2</translation>
    </message>
    <message>
        <source>The template %1 cannot be copied into %2.</source>
        <translation>无法将模板 %1 复制到 %2。</translation>
    </message>
    <message>
        <source>The name or the password is wrong.</source>
        <translation>用户名或密码错误。</translation>
    </message>
    <message>
        <source>The account %1 is disabled.</source>
        <translation>账户 %1 已停用。</translation>
    </message>
    <message>
        <source>A password needs at least %1 characters.</source>
        <translation>密码至少需要 %1 个字符。</translation>
    </message>
    <message>
        <source>There is no account %1.</source>
        <translation>没有账户 %1。</translation>
    </message>
    <message>
        <source>An account needs a name.</source>
        <translation>账户需要名称。</translation>
    </message>
    <message>
        <source>The account %1 exists already.</source>
        <translation>账户 %1 已存在。</translation>
    </message>
    <message>
        <source>A payee needs a name.</source>
        <translation>收款人需要名称。</translation>
    </message>
    <message>
        <source>The payee %1 with the account %2 is in the book already.</source>
        <translation>账号为 %2 的收款人 %1 已在收款人簿中。</translation>
    </message>
    <message>
        <source>The pinyin transliterator is not available (%1).</source>
        <translation>拼音转换不可用（%1）。</translation>
    </message>
    <message>
        <source>The register %1 cannot take the rows of %2: %3</source>
        <translation>登记簿 %1 无法写入 %2 的记录：%3</translation>
    </message>
    <message>
        <source>The register %1 cannot take a row of %2: %3</source>
        <translation>登记簿 %1 无法写入 %2 的一条记录：%3</translation>
    </message>
    <message>
        <source>"%1" is not postgresql://USER@HOST:PORT/DATABASE.</source>
        <translation>“%1”不是 postgresql://用户@主机:端口/数据库 形式。</translation>
    </message>
    <message>
        <source>The address of a register holds no password and no options: the password belongs in ~/.pgpass, options in a service.</source>
        <translation>登记簿地址中不能含密码或选项：密码应放在 ~/.pgpass 中，选项应放在服务文件中。</translation>
    </message>
    <message>
        <source>There is no register %1.</source>
        <translation>没有登记簿 %1。</translation>
    </message>
    <message>
        <source>%1 exists already; a register is copied into a new file only.</source>
        <translation>%1 已存在；登记簿只能复制到新文件中。</translation>
    </message>
    <message>
        <source>The register %1 cannot be reached: %2</source>
        <translation>无法连接登记簿 %1：%2</translation>
    </message>
    <message>
        <source>The database %1 is not empty (it holds %2); a register is copied into an empty database only.</source>
        <translation>数据库 %1 不是空的（其中有 %2）；登记簿只能复制到空数据库中。</translation>
    </message>
    <message>
        <source>The registers %1 and %2 are of different schemas.</source>
        <translation>登记簿 %1 和 %2 的结构版本不同。</translation>
    </message>
    <message>
        <source>The copy of %1 has %2 rows, the register %3 has %4; nothing was saved.</source>
        <translation>%1 的副本有 %2 行，而登记簿 %3 有 %4 行；未保存任何内容。</translation>
    </message>
    <message>
        <source>it holds tables of another program (%1)</source>
        <translation>其中有其他程序的表（%1）</translation>
    </message>
    <message>
        <source>The register's settings in %1 cannot be used: %2</source>
        <translation>%1 中的登记簿设置无法使用：%2</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>无法读取该文件</translation>
    </message>
    <message>
        <source>[Register] holds a password in clear. Remove it; the password belongs in the user's ~/.pgpass or a service file.</source>
        <translation>[Register] 中有明文密码。请删除它；密码应放在用户的 ~/.pgpass 或服务文件中。</translation>
    </message>
    <message>
        <source>the driver "%1" is not known (SQLite or PostgreSQL)</source>
        <translation>未知的驱动“%1”（应为 SQLite 或 PostgreSQL）</translation>
    </message>
    <message>
        <source>the port "%1" is not 1 to 65535</source>
        <translation>端口“%1”不在 1 到 65535 之间</translation>
    </message>
    <message>
        <source>a PostgreSQL register needs a Service or a Database</source>
        <translation>PostgreSQL 登记簿需要指定 Service 或 Database</translation>
    </message>
    <message>
        <source>The register %1 cannot be reached: %2. Check the server, the [Register] settings in sysconfig.ini and the password in ~/.pgpass.</source>
        <translation>无法连接登记簿 %1：%2。请检查服务器、sysconfig.ini 中的 [Register] 设置以及 ~/.pgpass 中的密码。</translation>
    </message>
    <message>
        <source>Qt's PostgreSQL driver is not installed (libqt6sql6-psql)</source>
        <translation>未安装 Qt 的 PostgreSQL 驱动（libqt6sql6-psql）</translation>
    </message>
    <message>
        <source>%1 cannot be copied to %2.</source>
        <translation>无法把 %1 复制到 %2。</translation>
    </message>
    <message>
        <source>%1 holds an installation already; its updater upgrades it.</source>
        <translation>%1 中已有安装；它由自己的升级程序升级。</translation>
    </message>
    <message>
        <source>The file %1 cannot be made.</source>
        <translation>无法建立文件 %1。</translation>
    </message>
    <message>
        <source>The record %1 is not a printed bill.</source>
        <translation>记录 %1 不是已打印的票据。</translation>
    </message>
</context>
<context>
    <name>SettingsPanel</name>
    <message>
        <source>Portrait</source>
        <translation>纵向</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>横向</translation>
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
        <translation>居中</translation>
    </message>
    <message>
        <source>as the bill profile says</source>
        <translation>按票据配置</translation>
    </message>
    <message>
        <source>Offered for filling</source>
        <translation>可供填写</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>Bill type</source>
        <translation>票据类型</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>打印机</translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation>打印方向</translation>
    </message>
    <message>
        <source>Placement on a landscape page</source>
        <translation>横向纸张上的位置</translation>
    </message>
    <message>
        <source>Move left by</source>
        <translation>向左移动</translation>
    </message>
    <message>
        <source>Move up by</source>
        <translation>向上移动</translation>
    </message>
    <message>
        <source>Password device port (COM)</source>
        <translation>密码器端口（COM）</translation>
    </message>
    <message>
        <source>Saved.</source>
        <translation>已保存。</translation>
    </message>
</context>
<context>
    <name>SignInDialog</name>
    <message>
        <source>Sign in to the bill desk</source>
        <translation>登录票据打印台</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>操作员</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Choose a new password (at least 6 characters).</source>
        <translation>请设置新密码（至少 6 个字符）。</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>新密码</translation>
    </message>
    <message>
        <source>Repeat it</source>
        <translation>再次输入</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>The password of %1 must be replaced before the desk opens.</source>
        <translation>%1 的密码必须先更换才能进入。</translation>
    </message>
    <message>
        <source>The two new passwords differ.</source>
        <translation>两次输入的新密码不一致。</translation>
    </message>
    <message>
        <source>The new password must differ from the old one.</source>
        <translation>新密码不能与旧密码相同。</translation>
    </message>
</context>
</TS>