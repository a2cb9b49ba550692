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
    <name>ZrAuditPreview</name>
    <message>
        <source>Manufacturability Analysis</source>
        <translation>Manufacturability Analysis</translation>
    </message>
    <message>
        <source>File check in progress, Please wait</source>
        <translation>File check in progress, Please wait</translation>
    </message>
    <message>
        <source>%1 check in progress, Please wait...</source>
        <translation>%1 check in progress, Please wait...</translation>
    </message>
    <message>
        <source>%1 item has been analyzed, %2 items left :</source>
        <translation>%1 item has been analyzed, %2 items left :</translation>
    </message>
    <message>
        <source>Your File Score is %1</source>
        <translation>Your File Score is %1</translation>
    </message>
    <message>
        <source>Preprocessing</source>
        <translation>Preprocessing</translation>
    </message>
    <message>
        <source>File check OK</source>
        <translation>File check OK</translation>
    </message>
    <message>
        <source>File check stopped</source>
        <translation>File check stopped</translation>
    </message>
    <message>
        <source>Wait For Pause</source>
        <translation>Wait For Pause</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Restart</translation>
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
    <name>ZrAutoSet</name>
    <message>
        <source>ZrAutoSet</source>
        <translation>Panelization</translation>
    </message>
    <message>
        <source>first_rot_mir</source>
        <translation>From First</translation>
    </message>
</context>
<context>
    <name>ZrSystemConfigSettingDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Config Setting</source>
        <translation>Config Setting</translation>
    </message>
    <message>
        <source>Reset the default configuration?</source>
        <translation>Reset the default configuration?</translation>
    </message>
    <message>
        <source>Tips:Every increase of 1oz in copper thickness will increase 2 mil in each parameter ,and so on</source>
        <translation>Tips:Every increase of 1oz in copper thickness will increase 2 mil in each parameter ,and so on</translation>
    </message>
    <message>
        <source>analysis</source>
        <translation>analysis</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>Bom</source>
        <translation>Bom</translation>
    </message>
    <message>
        <source>Specification value check</source>
        <translation>Specification value check</translation>
    </message>
    <message>
        <source>Tag number check</source>
        <translation>Tag number check</translation>
    </message>
    <message>
        <source>Package inspection</source>
        <translation>Package inspection</translation>
    </message>
    <message>
        <source>Dosage check</source>
        <translation>Dosage check</translation>
    </message>
    <message>
        <source>Material code check</source>
        <translation>Material code check</translation>
    </message>
    <message>
        <source>Rout</source>
        <translation>Rout</translation>
    </message>
    <message>
        <source>Preferred tool selection,the first knife</source>
        <translation>Preferred tool selection,the first knife</translation>
    </message>
    <message>
        <source>Second knife</source>
        <translation>Second knife</translation>
    </message>
    <message>
        <source>Third knife</source>
        <translation>Third knife</translation>
    </message>
    <message>
        <source>Marker Point</source>
        <translation>Marker Point</translation>
    </message>
    <message>
        <source>Marker Size:</source>
        <translation>Marker Size:</translation>
    </message>
    <message>
        <source>BreakageLine</source>
        <translation>BreakageLine</translation>
    </message>
    <message>
        <source>TypesDevices</source>
        <translation>TypesDevices</translation>
    </message>
    <message>
        <source>MinLineWidth</source>
        <translation>MinLineWidth</translation>
    </message>
    <message>
        <source>limit</source>
        <translation>limit</translation>
    </message>
    <message>
        <source>MinLineSpace</source>
        <translation>MinLineSpace</translation>
    </message>
    <message>
        <source>PadWidth</source>
        <translation>PadWidth</translation>
    </message>
    <message>
        <source>bga</source>
        <translation>bga</translation>
    </message>
    <message>
        <source>regular</source>
        <translation>regular</translation>
    </message>
    <message>
        <source>trip</source>
        <translation>trip</translation>
    </message>
    <message>
        <source>PadToPadDistance</source>
        <translation>PadToPadDistance</translation>
    </message>
    <message>
        <source>SameNet</source>
        <translation>SameNet</translation>
    </message>
    <message>
        <source>DiffNet</source>
        <translation>DiffNet</translation>
    </message>
    <message>
        <source>SameComponent</source>
        <translation>SameComponent</translation>
    </message>
    <message>
        <source>DiffeComponent</source>
        <translation>DiffeComponent</translation>
    </message>
    <message>
        <source>GridSearch</source>
        <translation>GridSearch</translation>
    </message>
    <message>
        <source>lineWidth</source>
        <translation>lineWidth</translation>
    </message>
    <message>
        <source>lineSpace</source>
        <translation>lineSpace</translation>
    </message>
    <message>
        <source>Aperture</source>
        <translation>Aperture</translation>
    </message>
    <message>
        <source>min</source>
        <translation>min</translation>
    </message>
    <message>
        <source>max</source>
        <translation>max</translation>
    </message>
    <message>
        <source>thicknessRatio</source>
        <translation>thicknessRatio</translation>
    </message>
    <message>
        <source>Slot</source>
        <translation>Slot</translation>
    </message>
    <message>
        <source>minSlot</source>
        <translation>minSlot</translation>
    </message>
    <message>
        <source>slotRatio</source>
        <translation>slotRatio</translation>
    </message>
    <message>
        <source>MetalSlot</source>
        <translation>MetalSlot</translation>
    </message>
    <message>
        <source>Special Hole</source>
        <translation>Special Hole</translation>
    </message>
    <message>
        <source>halfhole</source>
        <translation>halfhole</translation>
    </message>
    <message>
        <source>blindhole</source>
        <translation>blindhole</translation>
    </message>
    <message>
        <source>blind dis</source>
        <translation>blind dis</translation>
    </message>
    <message>
        <source>PadStandaredCheck</source>
        <translation>PadStandaredCheck</translation>
    </message>
    <message>
        <source>RingHole</source>
        <translation>RingHole</translation>
    </message>
    <message>
        <source>VIA Ring hole</source>
        <translation>VIA Ring hole</translation>
    </message>
    <message>
        <source>Plug Ring hole</source>
        <translation>Plug Ring hole</translation>
    </message>
    <message>
        <source>SquareHole</source>
        <translation>SquareHole</translation>
    </message>
    <message>
        <source>HoleToHole</source>
        <translation>HoleToHole</translation>
    </message>
    <message>
        <source>sameNetVia</source>
        <translation>sameNetVia</translation>
    </message>
    <message>
        <source>difNetVia</source>
        <translation>difNetVia</translation>
    </message>
    <message>
        <source>plugNet</source>
        <translation>plugNet</translation>
    </message>
    <message>
        <source>HoleToLine</source>
        <translation>HoleToLine</translation>
    </message>
    <message>
        <source>viaOut</source>
        <translation>viaOut</translation>
    </message>
    <message>
        <source>plugOut</source>
        <translation>plugOut</translation>
    </message>
    <message>
        <source>viaIn</source>
        <translation>viaIn</translation>
    </message>
    <message>
        <source>plugIn</source>
        <translation>plugIn</translation>
    </message>
    <message>
        <source>nonmetal_tocopper</source>
        <translation>nonmetal_tocopper</translation>
    </message>
    <message>
        <source>CopperToEdge</source>
        <translation>CopperToEdge</translation>
    </message>
    <message>
        <source>CoppToEdge</source>
        <translation>CoppToEdge</translation>
    </message>
    <message>
        <source>SMDtoEdge</source>
        <translation>SMDtoEdge</translation>
    </message>
    <message>
        <source>hole eage distance</source>
        <translation>hole eage distance</translation>
    </message>
    <message>
        <source>HoleInPad</source>
        <translation>HoleInPad</translation>
    </message>
    <message>
        <source>MaskCheck</source>
        <translation>MaskCheck</translation>
    </message>
    <message>
        <source>CoverageLimit</source>
        <translation>CoverageLimit</translation>
    </message>
    <message>
        <source>BridgeSpace</source>
        <translation>BridgeSpace</translation>
    </message>
    <message>
        <source>NoBridgeLimit</source>
        <translation>NoBridgeLimit</translation>
    </message>
    <message>
        <source>DrlDensity</source>
        <translation>DrlDensity</translation>
    </message>
    <message>
        <source>GoldAreaRatio</source>
        <translation>GoldAreaRatio</translation>
    </message>
    <message>
        <source>TestPoint</source>
        <translation>TestPoint</translation>
    </message>
    <message>
        <source>IPCComparison</source>
        <translation>IPCComparison</translation>
    </message>
    <message>
        <source>reset</source>
        <translation>reset</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>The rules were not saved: the value &quot;%1&quot; of %2 in the rule %3 is not a number.</source>
        <translation>The rules were not saved: the value &quot;%1&quot; of %2 in the rule %3 is not a number.</translation>
    </message>
    <message>
        <source>The rules could not be saved to %1: %2</source>
        <translation>The rules could not be saved to %1: %2</translation>
    </message>
</context>
<context>
    <name>ZrUtilization</name>
    <message>
        <source>ZrUtilization</source>
        <translation>Utilization Rate</translation>
    </message>
    <message>
        <source>Panel</source>
        <translation>Panelization</translation>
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
