<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
从 COM 注册表（$COM_REGISTRY_FILE 或用户的注册表，其次是系统的）创建
KADENZ.KadenzCtrl.1，以 N（1 到 255，给出时）调用 SetParam，再调用 ReadMatchID 或
ZFMM2_CalcZFMM，并打印 RetString。结果为 0 时退出状态为 0；否则结果码写到标准错误，
退出状态为 1；端口打不开（142）或密码器不应答（131）时，第二行说明原因和应检查的事项。
控件无法创建时退出状态也为 1，命令行错误时为 2。
端口 COMn 是 $KADENZ_COMn 中的路径，否则是 $XDG_CONFIG_HOME/tessaro/ports.conf 中
COMn 的条目，否则是 /etc/tessaro/ports.conf 中的条目，否则是 /dev/ttyS(n-1)。
register/unregister 调用库的自注册（默认：本程序所在文件夹旁 lib 文件夹中的
libKadenz.so）。
</translation>
    </message>
</context>
</TS>
