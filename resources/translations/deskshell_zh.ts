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
<context>
    <name>zrImpedanceConfigSetting</name>
    <message>
        <source>zrImpedanceConfigSetting</source>
        <translation>参数设置</translation>
    </message>
    <message>
        <source>Lower Trace Width Etch Factor</source>
        <translation>下线宽蚀刻因子</translation>
    </message>
    <message>
        <source>Substrate 1 Dielectric Er1</source>
        <translation>基材1介电常数Er1</translation>
    </message>
    <message>
        <source>Substrate 1 Dielectric Er2</source>
        <translation>基材1介电常数Er2</translation>
    </message>
    <message>
        <source>Coating Dielectric CEr</source>
        <translation>阻焊介电常数CEr</translation>
    </message>
    <message>
        <source>Coating Above Substrate C1</source>
        <translation>基材上阻焊厚度C1</translation>
    </message>
    <message>
        <source>Coating Above Trace C2</source>
        <translation>线上阻焊厚度C2</translation>
    </message>
    <message>
        <source>Coating Between Traces C3</source>
        <translation>线间阻焊厚度C3</translation>
    </message>
    <message>
        <source>Residual Copper Rate</source>
        <translation>残铜率(%)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>%1 is not a number.</source>
        <translation>%1 不是数字。</translation>
    </message>
    <message>
        <source>File saved failed!</source>
        <translation>文件保存失败！</translation>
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
