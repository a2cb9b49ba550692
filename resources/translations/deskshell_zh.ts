<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ZrTranslate</name>
    <message>
        <source>Language</source>
        <translation>语言</translation>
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
        <translation>Version v2.1 {1.1?}</translation>
    </message>
</context>
<context>
    <name>ZrAbout</name>
    <message>
        <source>ZrAbout</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Tollard</source>
        <translation>Pellora</translation>
    </message>
    <message>
        <source>Version v1.0</source>
        <translation>Version v2.1</translation>
    </message>
    <message>
        <source>OEC</source>
        <translation>奥斯特瑞电子有限公司</translation>
    </message>
</context>
<context>
    <name>ZrPreItemWidget</name>
    <message>
        <source>Size</source>
        <translation>尺寸</translation>
    </message>
</context>
<context>
    <name>ZrResultDlg</name>
    <message>
        <source>ZrResultDlg</source>
        <translation>结果列表</translation>
    </message>
    <message>
        <source>first</source>
        <translation>第一个</translation>
    </message>
    <message>
        <source>last</source>
        <translation>最后一个</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>ZrTgzFileAnalysisWidget</name>
    <message>
        <source>please select files</source>
        <translation>请选择文件</translation>
    </message>
</context>
<context>
    <name>ZrTgzItem</name>
    <message>
        <source>open</source>
        <translation>打开</translation>
    </message>
</context>
<context>
    <name>ZrTutorial</name>
    <message>
        <source>Skip</source>
        <translation>跳过</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>下一步</translation>
    </message>
</context>
</TS>
