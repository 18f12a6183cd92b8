<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="zh_CN">
<context>
    <name>AreaPropertiesPanel</name>
    <message>
        <source>single line</source>
        <translation>单行</translation>
    </message>
    <message>
        <source>several lines</source>
        <translation>多行</translation>
    </message>
    <message>
        <source>one character per cell</source>
        <translation>每格一字</translation>
    </message>
    <message>
        <source>left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>centre</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>printed</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>wrap automatically</source>
        <translation>自动换行</translation>
    </message>
    <message>
        <source>0 is the largest size (14.82 mm), 13 the smallest (2.29 mm)</source>
        <translation>0 为最大字号（14.82 毫米），13 为最小（2.29 毫米）</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>编号</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>说明</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Alignment</source>
        <translation>对齐方式</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>左边距</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>上边距</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>高度</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>内容</translation>
    </message>
    <message>
        <source>Cells</source>
        <translation>格数</translation>
    </message>
    <message>
        <source>Characters per line</source>
        <translation>每行字数</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>行数</translation>
    </message>
    <message>
        <source>Font face</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Largest size</source>
        <translation>最大字号</translation>
    </message>
    <message>
        <source>Apply to the selected area</source>
        <translation>应用到所选区域</translation>
    </message>
    <message>
        <source>Apply to the %1 selected areas</source>
        <translation>应用到所选的 %1 个区域</translation>
    </message>
    <message>
        <source>%1 mm</source>
        <translation>%1 毫米</translation>
    </message>
</context>
<context>
    <name>BillProfileDialog</name>
    <message>
        <source>Bill profile</source>
        <translation>票据配置</translation>
    </message>
    <message>
        <source>Areas filled in from other values:</source>
        <translation>由其他值自动填写的区域：</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>区域</translation>
    </message>
    <message>
        <source>Filled with</source>
        <translation>填写内容</translation>
    </message>
    <message>
        <source>From</source>
        <translation>来源</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>The bill has a payment password</source>
        <translation>票据有支付密码</translation>
    </message>
    <message>
        <source>Password area</source>
        <translation>密码区域</translation>
    </message>
    <message>
        <source>Account from</source>
        <translation>账号来源</translation>
    </message>
    <message>
        <source>Service from</source>
        <translation>业务类型来源</translation>
    </message>
    <message>
        <source>Date from</source>
        <translation>日期来源</translation>
    </message>
    <message>
        <source>Cheque number from</source>
        <translation>支票号码来源</translation>
    </message>
    <message>
        <source>Amount from</source>
        <translation>金额来源</translation>
    </message>
    <message>
        <source>Device port</source>
        <translation>密码器端口</translation>
    </message>
    <message>
        <source>Check the device</source>
        <translation>检查密码器</translation>
    </message>
    <message>
        <source>amount in capitals</source>
        <translation>金额大写</translation>
    </message>
    <message>
        <source>amount in figures</source>
        <translation>金额小写</translation>
    </message>
    <message>
        <source>date in capitals</source>
        <translation>日期大写</translation>
    </message>
    <message>
        <source>An area or source name holds a character the bill profile cannot keep.</source>
        <translation>区域或来源名称中含有票据配置无法保存的字符。</translation>
    </message>
</context>
<context>
    <name>BillValues</name>
    <message>
        <source>amount in capitals</source>
        <translation>金额大写</translation>
    </message>
    <message>
        <source>amount in figures</source>
        <translation>金额小写</translation>
    </message>
    <message>
        <source>date in capitals</source>
        <translation>日期大写</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%2 的%1</translation>
    </message>
    <message>
        <source>payment password of %1, computed when printing</source>
        <translation>由 %1 算出的支付密码，打印时计算</translation>
    </message>
</context>
<context>
    <name>CalibrationDialog</name>
    <message>
        <source>horizontal offset %1 mm, vertical offset %2 mm, scale %3 x %4</source>
        <translation>水平偏移 %1 毫米，垂直偏移 %2 毫米，缩放 %3 x %4</translation>
    </message>
    <message>
        <source>Calibrate the printer</source>
        <translation>校准打印机</translation>
    </message>
    <message>
        <source>1. Print the calibration page on the paper you print forms on. It shows a vertical line 10 mm from the form's left edge and a horizontal line 10 mm below its top edge.</source>
        <translation>1. 在用于打印票据的纸上打印校准页。页上有一条距票据左边 10 毫米的竖线和一条距上边 10 毫米的横线。</translation>
    </message>
    <message>
        <source>Print the calibration page</source>
        <translation>打印校准页</translation>
    </message>
    <message>
        <source>2. Measure on the paper and type what you read:</source>
        <translation>2. 在纸上测量并输入读数：</translation>
    </message>
    <message>
        <source>I also measured the length of the rulers</source>
        <translation>我也测量了标尺的长度</translation>
    </message>
    <message>
        <source>Vertical line from the left paper edge</source>
        <translation>竖线距纸张左边</translation>
    </message>
    <message>
        <source>Horizontal line from the top paper edge</source>
        <translation>横线距纸张上边</translation>
    </message>
    <message>
        <source>Length of the 0 to 20 ruler (200 mm)</source>
        <translation>0 到 20 标尺的长度（200 毫米）</translation>
    </message>
    <message>
        <source>Length of the 0 to 8 ruler (80 mm)</source>
        <translation>0 到 8 标尺的长度（80 毫米）</translation>
    </message>
    <message>
        <source>3. The correction that puts the form where it belongs:</source>
        <translation>3. 使票据打印到正确位置的校正：</translation>
    </message>
    <message>
        <source>Save to the printer's profile</source>
        <translation>保存到打印机的校准配置</translation>
    </message>
    <message>
        <source>The calibration page was not printed.</source>
        <translation>校准页未打印。</translation>
    </message>
    <message>
        <source>The calibration page was printed on %1.</source>
        <translation>校准页已在 %1 上打印。</translation>
    </message>
    <message>
        <source>Printer: %1</source>
        <translation>打印机：%1</translation>
    </message>
    <message>
        <source>The page is printed with the correction in force: %1.</source>
        <translation>校准页按当前校正打印：%1。</translation>
    </message>
    <message>
        <source>Choose a printer first.</source>
        <translation>请先选择打印机。</translation>
    </message>
    <message>
        <source>Saved for %1 in %2. Printing from the designer now uses it.</source>
        <translation>已为 %1 保存到 %2。设计器此后打印时将使用该校正。</translation>
    </message>
    <message>
        <source>Not saved: %1</source>
        <translation>未保存：%1</translation>
    </message>
</context>
<context>
    <name>DesignerWindow</name>
    <message>
        <source>Move</source>
        <translation>移动</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>调整大小</translation>
    </message>
    <message>
        <source>Pagina designer</source>
        <translation>Pagina 模板设计器</translation>
    </message>
    <message>
        <source>The template %1 has unsaved changes. Save them before %2?</source>
        <translation>模板 %1 有未保存的修改。在%2之前保存吗？</translation>
    </message>
    <message>
        <source>Print anyway?</source>
        <translation>仍然打印吗？</translation>
    </message>
    <message>
        <source>Open a template (File &gt; Open) or make one from a scanned form (File &gt; New).</source>
        <translation>请打开模板（文件 &gt; 打开），或用扫描的票据新建模板（文件 &gt; 新建）。</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1失败：%2</translation>
    </message>
    <message>
        <source>closing</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;New from a scanned form...</source>
        <translation>用扫描的票据新建(&amp;N)...</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>打开(&amp;O)...</translation>
    </message>
    <message>
        <source>Open &amp;recent</source>
        <translation>最近打开(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>Save &amp;as...</source>
        <translation>另存为(&amp;A)...</translation>
    </message>
    <message>
        <source>Print pre&amp;view...</source>
        <translation>打印预览(&amp;V)...</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>打印(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>退出(&amp;Q)</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>编辑(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>撤销(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>重做(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Draw an area</source>
        <translation>绘制区域(&amp;D)</translation>
    </message>
    <message>
        <source>D&amp;uplicate</source>
        <translation>创建副本(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>删除(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Align</source>
        <translation>对齐(&amp;A)</translation>
    </message>
    <message>
        <source>Left edges</source>
        <translation>左边对齐</translation>
    </message>
    <message>
        <source>Right edges</source>
        <translation>右边对齐</translation>
    </message>
    <message>
        <source>Top edges</source>
        <translation>上边对齐</translation>
    </message>
    <message>
        <source>Bottom edges</source>
        <translation>下边对齐</translation>
    </message>
    <message>
        <source>Same width</source>
        <translation>相同宽度</translation>
    </message>
    <message>
        <source>Same height</source>
        <translation>相同高度</translation>
    </message>
    <message>
        <source>&amp;Move all areas...</source>
        <translation>移动全部区域(&amp;M)...</translation>
    </message>
    <message>
        <source>S&amp;nap to 0.5 mm</source>
        <translation>对齐到 0.5 毫米网格(&amp;N)</translation>
    </message>
    <message>
        <source>Arrow keys move the selection by 0.1 mm, with Shift by 1 mm</source>
        <translation>方向键将所选区域移动 0.1 毫米，按住 Shift 移动 1 毫米</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>视图(&amp;V)</translation>
    </message>
    <message>
        <source>Zoom &amp;in</source>
        <translation>放大(&amp;I)</translation>
    </message>
    <message>
        <source>Zoom &amp;out</source>
        <translation>缩小(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Fit the form</source>
        <translation>适合窗口(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Real size (100 %)</source>
        <translation>实际大小（100 %）(&amp;R)</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>工具</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>创建副本</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>适合</translation>
    </message>
    <message>
        <source>Can modify (drag areas)</source>
        <translation>允许修改（拖动区域）</translation>
    </message>
    <message>
        <source>Snap to 0.5 mm</source>
        <translation>对齐到 0.5 毫米</translation>
    </message>
    <message>
        <source>Drags put the moved edges on a 0.5 mm grid</source>
        <translation>拖动时把移动的边放到 0.5 毫米网格上</translation>
    </message>
    <message>
        <source>Show background</source>
        <translation>显示底图</translation>
    </message>
    <message>
        <source>Show the background</source>
        <translation>显示底图</translation>
    </message>
    <message>
        <source>Hide the background</source>
        <translation>隐藏底图</translation>
    </message>
    <message>
        <source>Value of %1</source>
        <translation>%1 的内容</translation>
    </message>
    <message>
        <source>Values</source>
        <translation>内容</translation>
    </message>
    <message>
        <source>Selected area</source>
        <translation>所选区域</translation>
    </message>
    <message>
        <source>Print the background</source>
        <translation>打印底图</translation>
    </message>
    <message>
        <source>Do not print the background</source>
        <translation>不打印底图</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>No recent files</source>
        <translation>没有最近的文件</translation>
    </message>
    <message>
        <source>Clear the list</source>
        <translation>清除列表</translation>
    </message>
    <message>
        <source>Open template</source>
        <translation>打开模板</translation>
    </message>
    <message>
        <source>Templates (*.tpl);;All files (*)</source>
        <translation>模板 (*.tpl);;所有文件 (*)</translation>
    </message>
    <message>
        <source>Template key</source>
        <translation>模板密钥</translation>
    </message>
    <message>
        <source>Key (leave empty for the default key):</source>
        <translation>密钥（留空使用默认密钥）：</translation>
    </message>
    <message>
        <source>Save template</source>
        <translation>保存模板</translation>
    </message>
    <message>
        <source>Move all areas</source>
        <translation>移动全部区域</translation>
    </message>
    <message>
        <source>Right by</source>
        <translation>向右移动</translation>
    </message>
    <message>
        <source>Down by</source>
        <translation>向下移动</translation>
    </message>
    <message>
        <source>Pagina designer - %1</source>
        <translation>Pagina 模板设计器 - %1</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation>撤销%1(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation>重做%1(&amp;R)</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>撤销%1</translation>
    </message>
    <message>
        <source>Nothing to undo</source>
        <translation>没有可撤销的操作</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>重做%1</translation>
    </message>
    <message>
        <source>Nothing to redo</source>
        <translation>没有可重做的操作</translation>
    </message>
    <message>
        <source>Does not fit at any size down to 2 mm: %1</source>
        <translation>字号缩到 2 毫米仍放不下：%1</translation>
    </message>
    <message>
        <source>opening %1</source>
        <translation>打开 %1</translation>
    </message>
    <message>
        <source>Opened %1</source>
        <translation>已打开 %1</translation>
    </message>
    <message>
        <source>Opening %1 failed: %2</source>
        <translation>打开 %1 失败：%2</translation>
    </message>
    <message>
        <source>starting a new template</source>
        <translation>新建模板</translation>
    </message>
    <message>
        <source>The new template cannot be made: %1</source>
        <translation>无法新建模板：%1</translation>
    </message>
    <message>
        <source>New template %1 (%2 x %3 mm): draw its areas with Edit &gt; Draw an area.</source>
        <translation>新模板 %1（%2 x %3 毫米）：请用“编辑 &gt; 绘制区域”绘制区域。</translation>
    </message>
    <message>
        <source>Saving %1</source>
        <translation>保存 %1</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>已保存 %1</translation>
    </message>
    <message>
        <source>Properties of %1 areas</source>
        <translation>%1 个区域的属性</translation>
    </message>
    <message>
        <source>Properties of %1</source>
        <translation>%1 的属性</translation>
    </message>
    <message>
        <source>Changing the area failed.</source>
        <translation>修改区域失败。</translation>
    </message>
    <message>
        <source>Drag on the form to draw the new area.</source>
        <translation>在票据上拖动以绘制新区域。</translation>
    </message>
    <message>
        <source>Turn on "Can modify" to move or size areas.</source>
        <translation>请先勾选“允许修改”再移动或调整区域。</translation>
    </message>
    <message>
        <source>Align</source>
        <translation>对齐</translation>
    </message>
    <message>
        <source>Nudge</source>
        <translation>微调</translation>
    </message>
    <message>
        <source>Draw an area</source>
        <translation>绘制区域</translation>
    </message>
    <message>
        <source>Not filled in: %1</source>
        <translation>无法自动填写：%1</translation>
    </message>
    <message>
        <source>The bill profile is not used: %1</source>
        <translation>未使用票据配置：%1</translation>
    </message>
    <message>
        <source>The bill profile %1 derives areas the template does not have: %2</source>
        <translation>票据配置 %1 要填写的区域在模板中不存在：%2</translation>
    </message>
    <message>
        <source>%1 is damaged: %2

Show what could be read of it in place of the open template?</source>
        <translation>%1 已损坏：%2

是否关闭当前模板，显示其中能读出的部分？</translation>
    </message>
    <message>
        <source>&amp;Bill profile (derived values, payment password)...</source>
        <translation>票据配置（自动填写、支付密码）(&amp;B)...</translation>
    </message>
    <message>
        <source>&amp;Panels</source>
        <translation>面板(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>帮助(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;About the Pagina designer</source>
        <translation>关于 Pagina 模板设计器(&amp;A)</translation>
    </message>
    <message>
        <source>About the Pagina designer</source>
        <translation>关于 Pagina 模板设计器</translation>
    </message>
    <message>
        <source>Pagina designer %1

Makes and tries out bill templates: areas on a scanned form, values, printing and printer calibration.</source>
        <translation>Pagina 模板设计器 %1

制作和试用票据模板：扫描票据上的区域、填写值、打印和打印机校准。</translation>
    </message>
    <message>
        <source>About &amp;Qt</source>
        <translation>关于 &amp;Qt</translation>
    </message>
    <message>
        <source>Payment-password device on COM%1: not checked yet.</source>
        <translation>COM%1 上的支付密码器：尚未检查。</translation>
    </message>
    <message>
        <source>the template has no area %1 for the payment password.</source>
        <translation>模板中没有存放支付密码的区域 %1。</translation>
    </message>
    <message>
        <source>the payment password cannot be computed: %1</source>
        <translation>无法计算支付密码：%1</translation>
    </message>
    <message>
        <source>the payment password was not computed: %1</source>
        <translation>支付密码未算出：%1</translation>
    </message>
    <message>
        <source>Save the template first: its bill profile is kept beside it.</source>
        <translation>请先保存模板：票据配置保存在模板旁边。</translation>
    </message>
    <message>
        <source>The bill profile is not saved: %1</source>
        <translation>票据配置未保存：%1</translation>
    </message>
    <message>
        <source>Saved the bill profile %1</source>
        <translation>已保存票据配置 %1</translation>
    </message>
    <message>
        <source>The print settings are not kept: %1</source>
        <translation>打印设置未保存：%1</translation>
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
        <source>cannot create KADENZ.KadenzCtrl.1 (%1); register libKadenz.so first</source>
        <translation>无法创建 KADENZ.KadenzCtrl.1（%1）；请先注册 libKadenz.so</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>第 %1 行：%2</translation>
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
        <source>The print job could not be started on printer "%1": %2</source>
        <translation>无法在打印机“%1”上开始打印任务：%2</translation>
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
<context>
    <name>FontNames</name>
    <message>
        <source>SimSun</source>
        <translation>宋体</translation>
    </message>
    <message>
        <source>NSimSun</source>
        <translation>新宋体</translation>
    </message>
    <message>
        <source>SimHei</source>
        <translation>黑体</translation>
    </message>
    <message>
        <source>KaiTi</source>
        <translation>楷体</translation>
    </message>
    <message>
        <source>FangSong</source>
        <translation>仿宋</translation>
    </message>
    <message>
        <source>Microsoft YaHei</source>
        <translation>微软雅黑</translation>
    </message>
</context>
<context>
    <name>NewTemplateDialog</name>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>%1 is not a JPEG or PNG picture.</source>
        <translation>%1 不是 JPEG 或 PNG 图片。</translation>
    </message>
    <message>
        <source>%1 cannot be decoded: %2</source>
        <translation>无法解码 %1：%2</translation>
    </message>
    <message>
        <source>%1 cannot be converted to JPEG.</source>
        <translation>无法把 %1 转换为 JPEG。</translation>
    </message>
    <message>
        <source>New template from a scanned form</source>
        <translation>用扫描的票据新建模板</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>选择...</translation>
    </message>
    <message>
        <source>Take the size from the picture's resolution</source>
        <translation>按图片分辨率计算尺寸</translation>
    </message>
    <message>
        <source>Scanned form (JPEG or PNG)</source>
        <translation>扫描的票据（JPEG 或 PNG）</translation>
    </message>
    <message>
        <source>Width of the form</source>
        <translation>票据宽度</translation>
    </message>
    <message>
        <source>Height of the form</source>
        <translation>票据高度</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Choose the scanned form</source>
        <translation>选择扫描的票据</translation>
    </message>
    <message>
        <source>Pictures (*.jpg *.jpeg *.png)</source>
        <translation>图片 (*.jpg *.jpeg *.png)</translation>
    </message>
    <message>
        <source>%1 x %2 pixels</source>
        <translation>%1 x %2 像素</translation>
    </message>
    <message>
        <source>The picture does not record its resolution: type the form's width and height (measure the paper form).</source>
        <translation>图片未记录分辨率：请输入票据的宽度和高度（量一下纸质票据）。</translation>
    </message>
</context>
<context>
    <name>PasswordDevice</name>
    <message>
        <source>The payment-password control cannot be created: %1</source>
        <translation>无法创建支付密码器控件：%1</translation>
    </message>
    <message>
        <source>The payment-password control did not take the call %1.</source>
        <translation>支付密码器控件未接受调用 %1。</translation>
    </message>
    <message>
        <source>the device answered %1 (%2)</source>
        <translation>密码器返回 %1（%2）</translation>
    </message>
    <message>
        <source>Payment-password device on COM%1: ready (match identifier %2).</source>
        <translation>COM%1 上的支付密码器：就绪（匹配码 %2）。</translation>
    </message>
    <message>
        <source>Payment-password device on COM%1: %2</source>
        <translation>COM%1 上的支付密码器：%2</translation>
    </message>
</context>
<context>
    <name>PreviewDialog</name>
    <message>
        <source>Print preview</source>
        <translation>打印预览</translation>
    </message>
    <message>
        <source>No preview: %1</source>
        <translation>无法预览：%1</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
</context>
<context>
    <name>PrintPanel</name>
    <message>
        <source>use the printer's calibration</source>
        <translation>使用打印机的校准</translation>
    </message>
    <message>
        <source>A positive value moves the print to the left</source>
        <translation>正值使打印内容向左移</translation>
    </message>
    <message>
        <source>A positive value moves the print up</source>
        <translation>正值使打印内容向上移</translation>
    </message>
    <message>
        <source>portrait</source>
        <translation>纵向</translation>
    </message>
    <message>
        <source>landscape</source>
        <translation>横向</translation>
    </message>
    <message>
        <source>left</source>
        <translation>左</translation>
    </message>
    <message>
        <source>right</source>
        <translation>右</translation>
    </message>
    <message>
        <source>centre</source>
        <translation>居中</translation>
    </message>
    <message>
        <source>print the background picture</source>
        <translation>打印底图</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>打印机</translation>
    </message>
    <message>
        <source>Horizontal offset</source>
        <translation>水平偏移</translation>
    </message>
    <message>
        <source>Vertical offset</source>
        <translation>垂直偏移</translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation>方向</translation>
    </message>
    <message>
        <source>Placement</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Preview...</source>
        <translation>预览...</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Calibrate...</source>
        <translation>校准...</translation>
    </message>
    <message>
        <source>The calibration profiles cannot be read: %1</source>
        <translation>无法读取校准配置：%1</translation>
    </message>
    <message>
        <source>Calibrated: %1.</source>
        <translation>已校准：%1。</translation>
    </message>
    <message>
        <source>No calibration saved for this printer.</source>
        <translation>此打印机没有保存的校准。</translation>
    </message>
    <message>
        <source>These offsets replace the calibration.</source>
        <translation>这些偏移将代替校准。</translation>
    </message>
    <message>
        <source>Not printed: %1</source>
        <translation>未打印：%1</translation>
    </message>
    <message>
        <source>Printing failed: %1</source>
        <translation>打印失败：%1</translation>
    </message>
    <message>
        <source>Printed on %1</source>
        <translation>已在 %1 上打印</translation>
    </message>
    <message>
        <source>Printing the calibration page failed: %1</source>
        <translation>打印校准页失败：%1</translation>
    </message>
    <message>
        <source>The form (%1 x %2 mm) does not lie wholly on the page (%3 x %4 mm, %5) with this placement and these offsets: part of it would not be printed.</source>
        <translation>票据（%1 x %2 毫米）在此位置和偏移下不完全在纸张（%3 x %4 毫米，%5）上：超出的部分不会打印。</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>检查</translation>
    </message>
    <message>
        <source>Not printed: choose a printer first.</source>
        <translation>未打印：请先选择打印机。</translation>
    </message>
    <message>
        <source>Not printed: there is no printer named "%1" on this computer.</source>
        <translation>未打印：本机没有名为“%1”的打印机。</translation>
    </message>
    <message>
        <source>The calibration page was printed on %1.</source>
        <translation>校准页已在 %1 上打印。</translation>
    </message>
</context>
<context>
    <name>QAbstractFileIconProvider</name>
    <message>
        <source>Folder</source>
        <comment>All other platforms</comment>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>驱动器</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
</context>
<context>
    <name>ValuesPanel</name>
    <message>
        <source>ID</source>
        <translation>编号</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>说明</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>内容</translation>
    </message>
    <message>
        <source>This value does not fit the area at any size down to 2 mm.</source>
        <translation>字号缩到 2 毫米，此内容仍放不进区域。</translation>
    </message>
    <message>
        <source>Derived</source>
        <translation>自动填写</translation>
    </message>
    <message>
        <source>Printed as %1</source>
        <translation>打印为 %1</translation>
    </message>
    <message>
        <source>Filled in: %1</source>
        <translation>自动填写：%1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
</context>
</TS>