<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>copper</source>
        <translation>铜箔</translation>
    </message>
    <message>
        <source>core</source>
        <translation>芯板</translation>
    </message>
    <message>
        <source>nocore</source>
        <translation>光板</translation>
    </message>
</context>
<context>
    <name>ZrTranslate</name>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
</context>
</TS>
