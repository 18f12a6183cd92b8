<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>comhost</name>
    <message>
        <source>Usage:
  comhost register LIB       call DllRegisterServer of LIB and print its HRESULT
  comhost unregister LIB     call DllUnregisterServer of LIB and print its HRESULT
  comhost register --system LIB, comhost unregister --system LIB
                             the same, writing the system-wide registry
  comhost run PROGID [SCRIPT] create PROGID (or {CLSID}) and run SCRIPT (default: stdin)
  comhost idl LIB            print the type library of LIB as IDL
  comhost --help, comhost --version

Script lines: `Member arg ...` calls a method (or gets a property when there are no
arguments); `Member= value` puts a property. Arguments are JSON values; a record is a
JSON object with its field names. Each line prints one JSON object:
{"member", "hr", "result", "error", "events"}. Blank lines and lines starting
with # are skipped. The user's registry file is $COM_REGISTRY_FILE or
${XDG_DATA_HOME:-~/.local/share}/com/registry.json; the system-wide one, read after
it, is $COM_SYSTEM_REGISTRY_FILE or /var/lib/tessaro/com/registry.json.
</source>
        <translation>用法：
  comhost register LIB       呼叫 LIB 的 DllRegisterServer 並列印其 HRESULT
  comhost unregister LIB     呼叫 LIB 的 DllUnregisterServer 並列印其 HRESULT
  comhost register --system LIB, comhost unregister --system LIB
                             同上，但寫入系統範圍的登錄檔
  comhost run PROGID [SCRIPT] 建立 PROGID（或 {CLSID}）並執行 SCRIPT（預設：標準輸入）
  comhost idl LIB            以 IDL 列印 LIB 的型別庫
  comhost --help, comhost --version

指令碼行：`Member arg ...` 呼叫方法（沒有引數時讀取屬性）；`Member= value` 設定屬性。
引數為 JSON 值；記錄是以其欄位名為鍵的 JSON 物件。每行列印一個 JSON 物件：
{"member", "hr", "result", "error", "events"}。空行和以 # 開頭的行被跳過。使用者的
登錄檔檔案為 $COM_REGISTRY_FILE 或 ${XDG_DATA_HOME:-~/.local/share}/com/registry.json；
系統範圍的登錄檔在其後讀取，為 $COM_SYSTEM_REGISTRY_FILE 或
/var/lib/tessaro/com/registry.json。
</translation>
    </message>
</context>
</TS>
