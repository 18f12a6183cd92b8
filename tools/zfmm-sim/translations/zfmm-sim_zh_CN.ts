<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>zfmm-sim</name>
    <message>
        <source>usage: zfmm-sim --link PATH [options]
Makes a pseudo-terminal, links PATH to it and answers as the payment-password device.
  --match HEX10      match identifier for command 0x31 (default A1B2C3D4E5)
  --status CODE      answer every request with this status (decimal or 0xNN)
  --resend N         answer the first N frames of each command with status 0x10
  --silent           never answer
  --noise N          send N noise bytes before the start byte of each reply
  --bad-checksum     send replies whose checksum is wrong
  --no-start         send replies without their start byte
  --overlong         send 300 bytes without an end byte instead of a reply
  --short            answer status 0 with fewer result bytes than the command needs
  --declare N        declare N data bytes in the reply header whatever is sent
  --script FILE      one fault per line for successive replies, as the options above
                     without dashes (ok, status 7, resend, silent, noise 5, bad-checksum,
                     no-start, overlong, short, declare 127); then the options apply
  --log FILE         append one line per request received
  -h, --help         print this text; --version prints the version
Numbers are decimal; --status and script values also take 0xNN. Each option is given
at most once.
</source>
        <translation>用法：zfmm-sim --link PATH [选项]
创建一个伪终端，把 PATH 链接到它，并像支付密码器一样应答。
  --match HEX10      命令 0x31 的匹配标识（默认 A1B2C3D4E5）
  --status CODE      以此状态应答每个请求（十进制或 0xNN）
  --resend N         对每个命令的前 N 帧以状态 0x10 应答
  --silent           从不应答
  --noise N          在每个应答的起始字节前发送 N 个噪声字节
  --bad-checksum     发送校验和错误的应答
  --no-start         发送没有起始字节的应答
  --overlong         发送 300 字节而无结束字节，代替应答
  --short            以状态 0 应答，但结果字节少于命令所需
  --declare N        无论实际发送多少，在应答头中声明 N 个数据字节
  --script FILE      每行一个故障，依次用于后续应答，写法同上述选项但不带短横线
                     （ok、status 7、resend、silent、noise 5、bad-checksum、no-start、
                     overlong、short、declare 127）；之后按选项应答
  --log FILE         每收到一个请求追加一行
  -h, --help         打印本说明；--version 打印版本
数字为十进制；--status 和脚本中的值也可写作 0xNN。每个选项最多给出一次。
</translation>
    </message>
</context>
</TS>
