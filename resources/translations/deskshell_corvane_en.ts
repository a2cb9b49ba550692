<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ZrTranslate</name>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
</context>
<context>
    <name>AboutCorvaneDlg</name>
    <message>
        <source>  Corvane</source>
        <translation>  Corvane</translation>
    </message>
    <message>
        <source>Version v1.1</source>
        <translation>Version v1.1</translation>
    </message>
</context>
<context>
    <name>ZrAbout</name>
    <message>
        <source>ZrAbout</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Tollard</source>
        <translation>Pellora</translation>
    </message>
    <message>
        <source>Version v1.0</source>
        <translation>Version v2.0</translation>
    </message>
</context>
<context>
    <name>ZrPreItemWidget</name>
    <message>
        <source>Size</source>
        <translation>Dimensions</translation>
    </message>
</context>
<context>
    <name>ZrTgzItem</name>
    <message>
        <source>open</source>
        <translation>Open</translation>
    </message>
</context>
</TS>
