<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>kadenz</name>
    <message>
        <source>usage: kadenz [--port N] match
       kadenz [--port N] calc ACCOUNT SERVICE DATE CHECKNO BALANCE
       kadenz register|unregister [LIBRARY]
       kadenz --help | --version
Creates KADENZ.KadenzCtrl.1 from the COM registry ($COM_REGISTRY_FILE or the user's
registry, then the system's), calls SetParam with N (1 to 255, when given), then
ReadMatchID or ZFMM2_CalcZFMM, and prints RetString. Exit 0 on result 0; otherwise the
result code goes to stderr and the exit status is 1; when the port cannot be opened
(142) or the device does not answer (131) a second line says why and what to check.
Exit 1 also when the control cannot be created, 2 for a wrong command line.
Port COMn is the path in $KADENZ_COMn, else the entry for COMn in
$XDG_CONFIG_HOME/tessaro/ports.conf, else in /etc/tessaro/ports.conf, else /dev/ttyS(n-1).
register/unregister call the library's self-registration (default: libKadenz.so in
the lib folder beside this program's folder).
</source>
        <translation>用法：kadenz [--port N] match
      kadenz [--port N] calc ACCOUNT SERVICE DATE CHECKNO BALANCE
      kadenz register|unregister [LIBRARY]
      kadenz --help | --version
從 COM 登錄檔（$COM_REGISTRY_FILE 或使用者的登錄檔，其次是系統的）建立
KADENZ.KadenzCtrl.1，以 N（1 到 255，給出時）呼叫 SetParam，再呼叫 ReadMatchID 或
ZFMM2_CalcZFMM，並列印 RetString。結果為 0 時退出狀態為 0；否則結果碼寫到標準錯誤，
退出狀態為 1；埠打不開（142）或密碼器不應答（131）時，第二行說明原因和應檢查的事項。
控制元件無法建立時退出狀態也為 1，命令列錯誤時為 2。
埠 COMn 是 $KADENZ_COMn 中的路徑，否則是 $XDG_CONFIG_HOME/tessaro/ports.conf 中
COMn 的條目，否則是 /etc/tessaro/ports.conf 中的條目，否則是 /dev/ttyS(n-1)。
register/unregister 呼叫庫的自注冊（預設：本程式所在資料夾旁 lib 資料夾中的
libKadenz.so）。
</translation>
    </message>
</context>
</TS>
