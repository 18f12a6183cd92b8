<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
  comhost register LIB       调用 LIB 的 DllRegisterServer 并打印其 HRESULT
  comhost unregister LIB     调用 LIB 的 DllUnregisterServer 并打印其 HRESULT
  comhost register --system LIB, comhost unregister --system LIB
                             同上，但写入系统范围的注册表
  comhost run PROGID [SCRIPT] 创建 PROGID（或 {CLSID}）并运行 SCRIPT（默认：标准输入）
  comhost idl LIB            以 IDL 打印 LIB 的类型库
  comhost --help, comhost --version

脚本行：`Member arg ...` 调用方法（没有参数时读取属性）；`Member= value` 设置属性。
参数为 JSON 值；记录是以其字段名为键的 JSON 对象。每行打印一个 JSON 对象：
{"member", "hr", "result", "error", "events"}。空行和以 # 开头的行被跳过。用户的
注册表文件为 $COM_REGISTRY_FILE 或 ${XDG_DATA_HOME:-~/.local/share}/com/registry.json；
系统范围的注册表在其后读取，为 $COM_SYSTEM_REGISTRY_FILE 或
/var/lib/tessaro/com/registry.json。
</translation>
    </message>
</context>
</TS>
