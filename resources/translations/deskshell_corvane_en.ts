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
<context>
    <name>zrImpedanceCalcu</name>
    <message>
        <source>zrImpedanceCalcu</source>
        <translation>Impedance Calculator</translation>
    </message>
</context>
<context>
    <name>zrImpedanceConfigSetting</name>
    <message>
        <source>zrImpedanceConfigSetting</source>
        <translation>Config Setting</translation>
    </message>
    <message>
        <source>Lower Trace Width Etch Factor</source>
        <translation>Lower Trace Width Etch Factor</translation>
    </message>
    <message>
        <source>Substrate 1 Dielectric Er1</source>
        <translation>Substrate 1 Dielectric Er1</translation>
    </message>
    <message>
        <source>Substrate 1 Dielectric Er2</source>
        <translation>Substrate 1 Dielectric Er2</translation>
    </message>
    <message>
        <source>Coating Dielectric CEr</source>
        <translation>Coating Dielectric CEr</translation>
    </message>
    <message>
        <source>Coating Above Substrate C1</source>
        <translation>Coating Above Substrate C1</translation>
    </message>
    <message>
        <source>Coating Above Trace C2</source>
        <translation>Coating Above Trace C2</translation>
    </message>
    <message>
        <source>Coating Between Traces C3</source>
        <translation>Coating Between Traces C3</translation>
    </message>
    <message>
        <source>Residual Copper Rate</source>
        <translation>Residual Copper Rate(%)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>%1 is not a number.</source>
        <translation>%1 is not a number.</translation>
    </message>
    <message>
        <source>File saved failed!</source>
        <translation>File saved failed!</translation>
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
    <name>ZrSmtAnalyze</name>
    <message>
        <source>ZrSmtAnalyze</source>
        <translation>Calculate Soldering Pads</translation>
    </message>
    <message>
        <source>PasteLryCount:</source>
        <translation>Qty. of SMD Soldering Layer(s):</translation>
    </message>
    <message>
        <source>TopPasteEnts:</source>
        <translation>SMD Pads Qty. on Top Layer:</translation>
    </message>
    <message>
        <source>BotPasteEnts:</source>
        <translation>SMD Pads Qty. on Bottom Layer:</translation>
    </message>
    <message>
        <source>PasterCount:</source>
        <translation>Total SMD Pads Qty.：</translation>
    </message>
    <message>
        <source>TopPlugEnts:</source>
        <translation>DIP Pads Qty. on Top Layer：</translation>
    </message>
    <message>
        <source>BotPlugEnts:</source>
        <translation>DIP Pads Qty. on Bottom Layer:</translation>
    </message>
    <message>
        <source>PlugCount:</source>
        <translation>Total DIP Pads Qty.:</translation>
    </message>
</context>
<context>
    <name>ZrRoutingAnalyze</name>
    <message>
        <source>ZrRoutingAnalyze</source>
        <translation>Calculate Routing Distance</translation>
    </message>
</context>
<context>
    <name>ZrCheckSilkDlg</name>
    <message>
        <source>ZrCheckSilkDlg</source>
        <translation>Silkscreen Check</translation>
    </message>
</context>
<context>
    <name>ZrTgzItem</name>
    <message>
        <source>open</source>
        <translation>Open</translation>
    </message>
</context>
<context>
    <name>ZrZoomDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Dimensions</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
