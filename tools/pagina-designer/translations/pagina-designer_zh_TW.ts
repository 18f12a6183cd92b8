<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="zh_TW">
<context>
    <name>AreaPropertiesPanel</name>
    <message>
        <source>single line</source>
        <translation>單行</translation>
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
        <translation>置中</translation>
    </message>
    <message>
        <source>printed</source>
        <translation>列印</translation>
    </message>
    <message>
        <source>wrap automatically</source>
        <translation>自動換行</translation>
    </message>
    <message>
        <source>0 is the largest size (14.82 mm), 13 the smallest (2.29 mm)</source>
        <translation>0 為最大字級（14.82 公釐），13 為最小（2.29 公釐）</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>編號</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>說明</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>類型</translation>
    </message>
    <message>
        <source>Alignment</source>
        <translation>對齊方式</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>左邊距</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>上邊距</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>寬度</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>高度</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>內容</translation>
    </message>
    <message>
        <source>Cells</source>
        <translation>格數</translation>
    </message>
    <message>
        <source>Characters per line</source>
        <translation>每行字數</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>行數</translation>
    </message>
    <message>
        <source>Font face</source>
        <translation>字型</translation>
    </message>
    <message>
        <source>Largest size</source>
        <translation>最大字級</translation>
    </message>
    <message>
        <source>Apply to the selected area</source>
        <translation>套用到所選區域</translation>
    </message>
    <message>
        <source>Apply to the %1 selected areas</source>
        <translation>套用到所選的 %1 個區域</translation>
    </message>
    <message>
        <source>%1 mm</source>
        <translation>%1 公釐</translation>
    </message>
</context>
<context>
    <name>BillProfileDialog</name>
    <message>
        <source>Bill profile</source>
        <translation>票據設定</translation>
    </message>
    <message>
        <source>Areas filled in from other values:</source>
        <translation>由其他值自動填寫的區域：</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>區域</translation>
    </message>
    <message>
        <source>Filled with</source>
        <translation>填寫內容</translation>
    </message>
    <message>
        <source>From</source>
        <translation>來源</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>新增</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>The bill has a payment password</source>
        <translation>票據有支付密碼</translation>
    </message>
    <message>
        <source>Password area</source>
        <translation>密碼區域</translation>
    </message>
    <message>
        <source>Account from</source>
        <translation>帳號來源</translation>
    </message>
    <message>
        <source>Service from</source>
        <translation>業務類型來源</translation>
    </message>
    <message>
        <source>Date from</source>
        <translation>日期來源</translation>
    </message>
    <message>
        <source>Cheque number from</source>
        <translation>支票號碼來源</translation>
    </message>
    <message>
        <source>Amount from</source>
        <translation>金額來源</translation>
    </message>
    <message>
        <source>Device port</source>
        <translation>密碼器連接埠</translation>
    </message>
    <message>
        <source>Check the device</source>
        <translation>檢查密碼器</translation>
    </message>
    <message>
        <source>amount in capitals</source>
        <translation>金額大寫</translation>
    </message>
    <message>
        <source>amount in figures</source>
        <translation>金額小寫</translation>
    </message>
    <message>
        <source>date in capitals</source>
        <translation>日期大寫</translation>
    </message>
    <message>
        <source>An area or source name holds a character the bill profile cannot keep.</source>
        <translation>區域或來源名稱中含有票據設定無法儲存的字元。</translation>
    </message>
</context>
<context>
    <name>BillValues</name>
    <message>
        <source>amount in capitals</source>
        <translation>金額大寫</translation>
    </message>
    <message>
        <source>amount in figures</source>
        <translation>金額小寫</translation>
    </message>
    <message>
        <source>date in capitals</source>
        <translation>日期大寫</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%2 的%1</translation>
    </message>
    <message>
        <source>payment password of %1, computed when printing</source>
        <translation>由 %1 算出的支付密碼，列印時計算</translation>
    </message>
</context>
<context>
    <name>CalibrationDialog</name>
    <message>
        <source>horizontal offset %1 mm, vertical offset %2 mm, scale %3 x %4</source>
        <translation>水平偏移 %1 公釐，垂直偏移 %2 公釐，縮放 %3 x %4</translation>
    </message>
    <message>
        <source>Calibrate the printer</source>
        <translation>校準印表機</translation>
    </message>
    <message>
        <source>1. Print the calibration page on the paper you print forms on. It shows a vertical line 10 mm from the form's left edge and a horizontal line 10 mm below its top edge.</source>
        <translation>1. 在用於列印票據的紙上列印校準頁。頁上有一條距票據左邊 10 公釐的直線和一條距上邊 10 公釐的橫線。</translation>
    </message>
    <message>
        <source>Print the calibration page</source>
        <translation>列印校準頁</translation>
    </message>
    <message>
        <source>2. Measure on the paper and type what you read:</source>
        <translation>2. 在紙上測量並輸入讀數：</translation>
    </message>
    <message>
        <source>I also measured the length of the rulers</source>
        <translation>我也測量了尺規的長度</translation>
    </message>
    <message>
        <source>Vertical line from the left paper edge</source>
        <translation>直線距紙張左邊</translation>
    </message>
    <message>
        <source>Horizontal line from the top paper edge</source>
        <translation>橫線距紙張上邊</translation>
    </message>
    <message>
        <source>Length of the 0 to 20 ruler (200 mm)</source>
        <translation>0 到 20 尺規的長度（200 公釐）</translation>
    </message>
    <message>
        <source>Length of the 0 to 8 ruler (80 mm)</source>
        <translation>0 到 8 尺規的長度（80 公釐）</translation>
    </message>
    <message>
        <source>3. The correction that puts the form where it belongs:</source>
        <translation>3. 使票據列印到正確位置的校正：</translation>
    </message>
    <message>
        <source>Save to the printer's profile</source>
        <translation>儲存到印表機的校準設定</translation>
    </message>
    <message>
        <source>The calibration page was not printed.</source>
        <translation>校準頁未列印。</translation>
    </message>
    <message>
        <source>The calibration page was printed on %1.</source>
        <translation>校準頁已在 %1 上列印。</translation>
    </message>
    <message>
        <source>Printer: %1</source>
        <translation>印表機：%1</translation>
    </message>
    <message>
        <source>The page is printed with the correction in force: %1.</source>
        <translation>校準頁按目前校正列印：%1。</translation>
    </message>
    <message>
        <source>Choose a printer first.</source>
        <translation>請先選擇印表機。</translation>
    </message>
    <message>
        <source>Saved for %1 in %2. Printing from the designer now uses it.</source>
        <translation>已為 %1 儲存到 %2。設計器此後列印時將使用該校正。</translation>
    </message>
    <message>
        <source>Not saved: %1</source>
        <translation>未儲存：%1</translation>
    </message>
</context>
<context>
    <name>DesignerWindow</name>
    <message>
        <source>Move</source>
        <translation>移動</translation>
    </message>
    <message>
        <source>Resize</source>
        <translation>調整大小</translation>
    </message>
    <message>
        <source>Pagina designer</source>
        <translation>Pagina 範本設計器</translation>
    </message>
    <message>
        <source>The template %1 has unsaved changes. Save them before %2?</source>
        <translation>範本 %1 有未儲存的修改。在%2之前儲存嗎？</translation>
    </message>
    <message>
        <source>Print anyway?</source>
        <translation>仍然列印嗎？</translation>
    </message>
    <message>
        <source>Open a template (File &gt; Open) or make one from a scanned form (File &gt; New).</source>
        <translation>請開啟範本（檔案 &gt; 開啟），或用掃描的票據新增範本（檔案 &gt; 新增）。</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1失敗：%2</translation>
    </message>
    <message>
        <source>closing</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>檔案(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;New from a scanned form...</source>
        <translation>用掃描的票據新增(&amp;N)...</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>開啟(&amp;O)...</translation>
    </message>
    <message>
        <source>Open &amp;recent</source>
        <translation>最近開啟(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>儲存(&amp;S)</translation>
    </message>
    <message>
        <source>Save &amp;as...</source>
        <translation>另存新檔(&amp;A)...</translation>
    </message>
    <message>
        <source>Print pre&amp;view...</source>
        <translation>預覽列印(&amp;V)...</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>列印(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>結束(&amp;Q)</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>編輯(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>復原(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>重做(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Draw an area</source>
        <translation>繪製區域(&amp;D)</translation>
    </message>
    <message>
        <source>D&amp;uplicate</source>
        <translation>建立副本(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>刪除(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Align</source>
        <translation>對齊(&amp;A)</translation>
    </message>
    <message>
        <source>Left edges</source>
        <translation>左邊對齊</translation>
    </message>
    <message>
        <source>Right edges</source>
        <translation>右邊對齊</translation>
    </message>
    <message>
        <source>Top edges</source>
        <translation>上邊對齊</translation>
    </message>
    <message>
        <source>Bottom edges</source>
        <translation>下邊對齊</translation>
    </message>
    <message>
        <source>Same width</source>
        <translation>相同寬度</translation>
    </message>
    <message>
        <source>Same height</source>
        <translation>相同高度</translation>
    </message>
    <message>
        <source>&amp;Move all areas...</source>
        <translation>移動全部區域(&amp;M)...</translation>
    </message>
    <message>
        <source>S&amp;nap to 0.5 mm</source>
        <translation>對齊到 0.5 公釐格線(&amp;N)</translation>
    </message>
    <message>
        <source>Arrow keys move the selection by 0.1 mm, with Shift by 1 mm</source>
        <translation>方向鍵將所選區域移動 0.1 公釐，按住 Shift 移動 1 公釐</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>檢視(&amp;V)</translation>
    </message>
    <message>
        <source>Zoom &amp;in</source>
        <translation>放大(&amp;I)</translation>
    </message>
    <message>
        <source>Zoom &amp;out</source>
        <translation>縮小(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Fit the form</source>
        <translation>符合視窗(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Real size (100 %)</source>
        <translation>實際大小（100 %）(&amp;R)</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>工具</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>復原</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>建立副本</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>縮小</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>符合</translation>
    </message>
    <message>
        <source>Can modify (drag areas)</source>
        <translation>允許修改（拖曳區域）</translation>
    </message>
    <message>
        <source>Snap to 0.5 mm</source>
        <translation>對齊到 0.5 公釐</translation>
    </message>
    <message>
        <source>Drags put the moved edges on a 0.5 mm grid</source>
        <translation>拖曳時把移動的邊放到 0.5 公釐格線上</translation>
    </message>
    <message>
        <source>Show background</source>
        <translation>顯示底圖</translation>
    </message>
    <message>
        <source>Show the background</source>
        <translation>顯示底圖</translation>
    </message>
    <message>
        <source>Hide the background</source>
        <translation>隱藏底圖</translation>
    </message>
    <message>
        <source>Value of %1</source>
        <translation>%1 的內容</translation>
    </message>
    <message>
        <source>Values</source>
        <translation>內容</translation>
    </message>
    <message>
        <source>Selected area</source>
        <translation>所選區域</translation>
    </message>
    <message>
        <source>Print the background</source>
        <translation>列印底圖</translation>
    </message>
    <message>
        <source>Do not print the background</source>
        <translation>不列印底圖</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>列印</translation>
    </message>
    <message>
        <source>No recent files</source>
        <translation>沒有最近的檔案</translation>
    </message>
    <message>
        <source>Clear the list</source>
        <translation>清除清單</translation>
    </message>
    <message>
        <source>Open template</source>
        <translation>開啟範本</translation>
    </message>
    <message>
        <source>Templates (*.tpl);;All files (*)</source>
        <translation>範本 (*.tpl);;所有檔案 (*)</translation>
    </message>
    <message>
        <source>Template key</source>
        <translation>範本金鑰</translation>
    </message>
    <message>
        <source>Key (leave empty for the default key):</source>
        <translation>金鑰（留空使用預設金鑰）：</translation>
    </message>
    <message>
        <source>Save template</source>
        <translation>儲存範本</translation>
    </message>
    <message>
        <source>Move all areas</source>
        <translation>移動全部區域</translation>
    </message>
    <message>
        <source>Right by</source>
        <translation>向右移動</translation>
    </message>
    <message>
        <source>Down by</source>
        <translation>向下移動</translation>
    </message>
    <message>
        <source>Pagina designer - %1</source>
        <translation>Pagina 範本設計器 - %1</translation>
    </message>
    <message>
        <source>&amp;Undo %1</source>
        <translation>復原%1(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation>重做%1(&amp;R)</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>復原%1</translation>
    </message>
    <message>
        <source>Nothing to undo</source>
        <translation>沒有可復原的操作</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>重做%1</translation>
    </message>
    <message>
        <source>Nothing to redo</source>
        <translation>沒有可重做的操作</translation>
    </message>
    <message>
        <source>Does not fit at any size down to 2 mm: %1</source>
        <translation>字級縮到 2 公釐仍放不下：%1</translation>
    </message>
    <message>
        <source>opening %1</source>
        <translation>開啟 %1</translation>
    </message>
    <message>
        <source>Opened %1</source>
        <translation>已開啟 %1</translation>
    </message>
    <message>
        <source>Opening %1 failed: %2</source>
        <translation>開啟 %1 失敗：%2</translation>
    </message>
    <message>
        <source>starting a new template</source>
        <translation>新增範本</translation>
    </message>
    <message>
        <source>The new template cannot be made: %1</source>
        <translation>無法新增範本：%1</translation>
    </message>
    <message>
        <source>New template %1 (%2 x %3 mm): draw its areas with Edit &gt; Draw an area.</source>
        <translation>新範本 %1（%2 x %3 公釐）：請用「編輯 &gt; 繪製區域」繪製區域。</translation>
    </message>
    <message>
        <source>Saving %1</source>
        <translation>儲存 %1</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>已儲存 %1</translation>
    </message>
    <message>
        <source>Properties of %1 areas</source>
        <translation>%1 個區域的屬性</translation>
    </message>
    <message>
        <source>Properties of %1</source>
        <translation>%1 的屬性</translation>
    </message>
    <message>
        <source>Changing the area failed.</source>
        <translation>修改區域失敗。</translation>
    </message>
    <message>
        <source>Drag on the form to draw the new area.</source>
        <translation>在票據上拖曳以繪製新區域。</translation>
    </message>
    <message>
        <source>Turn on "Can modify" to move or size areas.</source>
        <translation>請先勾選「允許修改」再移動或調整區域。</translation>
    </message>
    <message>
        <source>Align</source>
        <translation>對齊</translation>
    </message>
    <message>
        <source>Nudge</source>
        <translation>微調</translation>
    </message>
    <message>
        <source>Draw an area</source>
        <translation>繪製區域</translation>
    </message>
    <message>
        <source>Not filled in: %1</source>
        <translation>無法自動填寫：%1</translation>
    </message>
    <message>
        <source>The bill profile is not used: %1</source>
        <translation>未使用票據設定：%1</translation>
    </message>
    <message>
        <source>The bill profile %1 derives areas the template does not have: %2</source>
        <translation>票據設定 %1 要填寫的區域在範本中不存在：%2</translation>
    </message>
    <message>
        <source>%1 is damaged: %2

Show what could be read of it in place of the open template?</source>
        <translation>%1 已損壞：%2

是否關閉目前範本，顯示其中能讀出的部分？</translation>
    </message>
    <message>
        <source>&amp;Bill profile (derived values, payment password)...</source>
        <translation>票據設定（自動填寫、支付密碼）(&amp;B)...</translation>
    </message>
    <message>
        <source>&amp;Panels</source>
        <translation>面板(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>說明(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;About the Pagina designer</source>
        <translation>關於 Pagina 範本設計器(&amp;A)</translation>
    </message>
    <message>
        <source>About the Pagina designer</source>
        <translation>關於 Pagina 範本設計器</translation>
    </message>
    <message>
        <source>Pagina designer %1

Makes and tries out bill templates: areas on a scanned form, values, printing and printer calibration.</source>
        <translation>Pagina 範本設計器 %1

製作和試用票據範本：掃描票據上的區域、填寫值、列印和印表機校準。</translation>
    </message>
    <message>
        <source>About &amp;Qt</source>
        <translation>關於 &amp;Qt</translation>
    </message>
    <message>
        <source>Payment-password device on COM%1: not checked yet.</source>
        <translation>COM%1 上的支付密碼器：尚未檢查。</translation>
    </message>
    <message>
        <source>the template has no area %1 for the payment password.</source>
        <translation>範本中沒有存放支付密碼的區域 %1。</translation>
    </message>
    <message>
        <source>the payment password cannot be computed: %1</source>
        <translation>無法計算支付密碼：%1</translation>
    </message>
    <message>
        <source>the payment password was not computed: %1</source>
        <translation>支付密碼未算出：%1</translation>
    </message>
    <message>
        <source>Save the template first: its bill profile is kept beside it.</source>
        <translation>請先儲存範本：票據設定儲存在範本旁邊。</translation>
    </message>
    <message>
        <source>The bill profile is not saved: %1</source>
        <translation>票據設定未儲存：%1</translation>
    </message>
    <message>
        <source>Saved the bill profile %1</source>
        <translation>已儲存票據設定 %1</translation>
    </message>
    <message>
        <source>The print settings are not kept: %1</source>
        <translation>列印設定未儲存：%1</translation>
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
        <source>cannot create KADENZ.KadenzCtrl.1 (%1); register libKadenz.so first</source>
        <translation>無法建立 KADENZ.KadenzCtrl.1（%1）；請先註冊 libKadenz.so</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>第 %1 行：%2</translation>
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
        <source>The print job could not be started on printer "%1": %2</source>
        <translation>無法在印表機「%1」上開始列印工作：%2</translation>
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
<context>
    <name>FontNames</name>
    <message>
        <source>SimSun</source>
        <translation>宋體</translation>
    </message>
    <message>
        <source>NSimSun</source>
        <translation>新宋體</translation>
    </message>
    <message>
        <source>SimHei</source>
        <translation>黑體</translation>
    </message>
    <message>
        <source>KaiTi</source>
        <translation>楷體</translation>
    </message>
    <message>
        <source>FangSong</source>
        <translation>仿宋</translation>
    </message>
    <message>
        <source>Microsoft YaHei</source>
        <translation>微軟雅黑</translation>
    </message>
</context>
<context>
    <name>NewTemplateDialog</name>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>無法讀取 %1：%2</translation>
    </message>
    <message>
        <source>%1 is not a JPEG or PNG picture.</source>
        <translation>%1 不是 JPEG 或 PNG 圖片。</translation>
    </message>
    <message>
        <source>%1 cannot be decoded: %2</source>
        <translation>無法解碼 %1：%2</translation>
    </message>
    <message>
        <source>%1 cannot be converted to JPEG.</source>
        <translation>無法把 %1 轉換為 JPEG。</translation>
    </message>
    <message>
        <source>New template from a scanned form</source>
        <translation>用掃描的票據新增範本</translation>
    </message>
    <message>
        <source>Choose...</source>
        <translation>選擇...</translation>
    </message>
    <message>
        <source>Take the size from the picture's resolution</source>
        <translation>按圖片解析度計算尺寸</translation>
    </message>
    <message>
        <source>Scanned form (JPEG or PNG)</source>
        <translation>掃描的票據（JPEG 或 PNG）</translation>
    </message>
    <message>
        <source>Width of the form</source>
        <translation>票據寬度</translation>
    </message>
    <message>
        <source>Height of the form</source>
        <translation>票據高度</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名稱</translation>
    </message>
    <message>
        <source>Choose the scanned form</source>
        <translation>選擇掃描的票據</translation>
    </message>
    <message>
        <source>Pictures (*.jpg *.jpeg *.png)</source>
        <translation>圖片 (*.jpg *.jpeg *.png)</translation>
    </message>
    <message>
        <source>%1 x %2 pixels</source>
        <translation>%1 x %2 像素</translation>
    </message>
    <message>
        <source>The picture does not record its resolution: type the form's width and height (measure the paper form).</source>
        <translation>圖片未記錄解析度：請輸入票據的寬度和高度（量一下紙本票據）。</translation>
    </message>
</context>
<context>
    <name>PasswordDevice</name>
    <message>
        <source>The payment-password control cannot be created: %1</source>
        <translation>無法建立支付密碼器控制項：%1</translation>
    </message>
    <message>
        <source>The payment-password control did not take the call %1.</source>
        <translation>支付密碼器控制項未接受呼叫 %1。</translation>
    </message>
    <message>
        <source>the device answered %1 (%2)</source>
        <translation>密碼器回傳 %1（%2）</translation>
    </message>
    <message>
        <source>Payment-password device on COM%1: ready (match identifier %2).</source>
        <translation>COM%1 上的支付密碼器：就緒（配對碼 %2）。</translation>
    </message>
    <message>
        <source>Payment-password device on COM%1: %2</source>
        <translation>COM%1 上的支付密碼器：%2</translation>
    </message>
</context>
<context>
    <name>PreviewDialog</name>
    <message>
        <source>Print preview</source>
        <translation>預覽列印</translation>
    </message>
    <message>
        <source>No preview: %1</source>
        <translation>無法預覽：%1</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>列印</translation>
    </message>
</context>
<context>
    <name>PrintPanel</name>
    <message>
        <source>use the printer's calibration</source>
        <translation>使用印表機的校準</translation>
    </message>
    <message>
        <source>A positive value moves the print to the left</source>
        <translation>正值使列印內容向左移</translation>
    </message>
    <message>
        <source>A positive value moves the print up</source>
        <translation>正值使列印內容向上移</translation>
    </message>
    <message>
        <source>portrait</source>
        <translation>直向</translation>
    </message>
    <message>
        <source>landscape</source>
        <translation>橫向</translation>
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
        <translation>置中</translation>
    </message>
    <message>
        <source>print the background picture</source>
        <translation>列印底圖</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>印表機</translation>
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
        <translation>預覽...</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>列印</translation>
    </message>
    <message>
        <source>Calibrate...</source>
        <translation>校準...</translation>
    </message>
    <message>
        <source>The calibration profiles cannot be read: %1</source>
        <translation>無法讀取校準設定：%1</translation>
    </message>
    <message>
        <source>Calibrated: %1.</source>
        <translation>已校準：%1。</translation>
    </message>
    <message>
        <source>No calibration saved for this printer.</source>
        <translation>此印表機沒有儲存的校準。</translation>
    </message>
    <message>
        <source>These offsets replace the calibration.</source>
        <translation>這些偏移將代替校準。</translation>
    </message>
    <message>
        <source>Not printed: %1</source>
        <translation>未列印：%1</translation>
    </message>
    <message>
        <source>Printing failed: %1</source>
        <translation>列印失敗：%1</translation>
    </message>
    <message>
        <source>Printed on %1</source>
        <translation>已在 %1 上列印</translation>
    </message>
    <message>
        <source>Printing the calibration page failed: %1</source>
        <translation>列印校準頁失敗：%1</translation>
    </message>
    <message>
        <source>The form (%1 x %2 mm) does not lie wholly on the page (%3 x %4 mm, %5) with this placement and these offsets: part of it would not be printed.</source>
        <translation>票據（%1 x %2 公釐）在此位置和偏移下不完全在紙張（%3 x %4 公釐，%5）上：超出的部分不會列印。</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>檢查</translation>
    </message>
    <message>
        <source>Not printed: choose a printer first.</source>
        <translation>未列印：請先選擇印表機。</translation>
    </message>
    <message>
        <source>Not printed: there is no printer named "%1" on this computer.</source>
        <translation>未列印：本機沒有名為「%1」的印表機。</translation>
    </message>
    <message>
        <source>The calibration page was printed on %1.</source>
        <translation>校準頁已在 %1 上列印。</translation>
    </message>
</context>
<context>
    <name>QAbstractFileIconProvider</name>
    <message>
        <source>Folder</source>
        <comment>All other platforms</comment>
        <translation>資料夾</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>磁碟機</translation>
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
        <translation>編號</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>說明</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>內容</translation>
    </message>
    <message>
        <source>This value does not fit the area at any size down to 2 mm.</source>
        <translation>字級縮到 2 公釐，此內容仍放不進區域。</translation>
    </message>
    <message>
        <source>Derived</source>
        <translation>自動填寫</translation>
    </message>
    <message>
        <source>Printed as %1</source>
        <translation>列印為 %1</translation>
    </message>
    <message>
        <source>Filled in: %1</source>
        <translation>自動填寫：%1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
</context>
</TS>