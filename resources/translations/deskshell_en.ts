<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ZrAuditAperture</name>
    <message>
        <source>Hole Size</source>
        <translation>Hole Diameter</translation>
    </message>
</context>
<context>
    <name>ZrAuditAreaAnalyze</name>
    <message>
        <source>Exposed Area Ratio</source>
        <translation>Gold-plated Area</translation>
    </message>
</context>
<context>
    <name>ZrAuditBreakageLine</name>
    <message>
        <source>Electrical Signal</source>
        <translation>Electrical Signal</translation>
    </message>
    <message>
        <source>There is an invalid via in your design: its copper joins fewer than two layers. It is recommended to remove it or connect it.</source>
        <translation>There is an invalid via in your design: its copper joins fewer than two layers. It is recommended to remove it or connect it.</translation>
    </message>
</context>
<context>
    <name>ZrAuditCopperToEdge</name>
    <message>
        <source>Copper To Edge</source>
        <translation>Copper/Edge Gap</translation>
    </message>
</context>
<context>
    <name>ZrAuditGridSearch</name>
    <message>
        <source>Grid Hatch</source>
        <translation>Grid Wiring</translation>
    </message>
</context>
<context>
    <name>ZrAuditHoleInPad</name>
    <message>
        <source>Hole In Pad</source>
        <translation>Hole on/in Pad</translation>
    </message>
</context>
<context>
    <name>ZrAuditHoleToLine</name>
    <message>
        <source>Hole To Copper</source>
        <translation>Hole/Track Spacing</translation>
    </message>
</context>
<context>
    <name>ZrAuditMaskCheck</name>
    <message>
        <source>Mask Check</source>
        <translation>Solder Mask Opening</translation>
    </message>
</context>
<context>
    <name>ZrAuditMinLineSpace</name>
    <message>
        <source>Min Spacing</source>
        <translation>Min. Track Spacing</translation>
    </message>
</context>
<context>
    <name>ZrAuditMinLineWidth</name>
    <message>
        <source>Min Track</source>
        <translation>Min. Track Width</translation>
    </message>
</context>
<context>
    <name>ZrAuditPadToPadDistance</name>
    <message>
        <source>Pad To Pad</source>
        <translation>SMDs' Spacing</translation>
    </message>
</context>
<context>
    <name>ZrAuditPadWidthAnalyze</name>
    <message>
        <source>Min Pad</source>
        <translation>Min. Pad Size</translation>
    </message>
</context>
<context>
    <name>ZrAuditRout</name>
    <message>
        <source>RoutCheck</source>
        <translation>RoutCheck</translation>
    </message>
    <message>
        <source>No closed board outline was found, so no rout could be planned.</source>
        <translation>No closed board outline was found, so no rout could be planned.</translation>
    </message>
</context>
<context>
    <name>ZrAuditTestPoint</name>
    <message>
        <source>Test Points</source>
        <translation>Qty. of Tested Pads</translation>
    </message>
</context>
<context>
    <name>ZrIPCComparison</name>
    <message>
        <source>ZrIPCComparison</source>
        <translation>Open/Short Check</translation>
    </message>
</context>
</TS>
