<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>QObject</name>
    <message>
        <source>copper</source>
        <translation>copper</translation>
    </message>
    <message>
        <source>core</source>
        <translation>core</translation>
    </message>
    <message>
        <source>nocore</source>
        <translation>no core</translation>
    </message>
</context>
<context>
    <name>ZrTranslate</name>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
</context>
</TS>
