<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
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
        <translation>用法：zfmm-sim --link PATH [選項]
建立一個偽終端，把 PATH 連結到它，並像支付密碼器一樣應答。
  --match HEX10      命令 0x31 的匹配標識（預設 A1B2C3D4E5）
  --status CODE      以此狀態應答每個請求（十進位制或 0xNN）
  --resend N         對每個命令的前 N 幀以狀態 0x10 應答
  --silent           從不應答
  --noise N          在每個應答的起始位元組前傳送 N 個噪聲位元組
  --bad-checksum     傳送校驗和錯誤的應答
  --no-start         傳送沒有起始位元組的應答
  --overlong         傳送 300 位元組而無結束位元組，代替應答
  --short            以狀態 0 應答，但結果位元組少於命令所需
  --declare N        無論實際傳送多少，在應答頭中宣告 N 個數據位元組
  --script FILE      每行一個故障，依次用於後續應答，寫法同上述選項但不帶短橫線
                     （ok、status 7、resend、silent、noise 5、bad-checksum、no-start、
                     overlong、short、declare 127）；之後按選項應答
  --log FILE         每收到一個請求追加一行
  -h, --help         列印本說明；--version 列印版本
數字為十進位制；--status 和指令碼中的值也可寫作 0xNN。每個選項最多給出一次。
</translation>
    </message>
</context>
</TS>
