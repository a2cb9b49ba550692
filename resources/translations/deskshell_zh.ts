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
    <name>zrImpedanceCalcu</name>
    <message>
        <source>zrImpedanceCalcu</source>
        <translation>阻抗计算</translation>
    </message>
    <message>
        <source>Layer Count:</source>
        <translation>层数:</translation>
    </message>
    <message>
        <source>Board Thickness:</source>
        <translation>板厚:</translation>
    </message>
    <message>
        <source>Copper Thickness:</source>
        <translation>铜厚:</translation>
    </message>
    <message>
        <source>Structure:</source>
        <translation>结构:</translation>
    </message>
    <message>
        <source>Press Fit Structure</source>
        <translation>压合结构</translation>
    </message>
    <message>
        <source>Save Stack Template</source>
        <translation>保存叠层模板</translation>
    </message>
    <message>
        <source>Pressing Thickness:</source>
        <translation>压合厚度:</translation>
    </message>
    <message>
        <source>Complete Board Thickness:</source>
        <translation>成品板厚:</translation>
    </message>
    <message>
        <source>Load Custom Stack Template</source>
        <translation>加载自定义叠层模板</translation>
    </message>
    <message>
        <source>Unit:</source>
        <translation>单位:</translation>
    </message>
    <message>
        <source>Impedance Meter</source>
        <translation>阻抗表</translation>
    </message>
    <message>
        <source>Add Impedance</source>
        <translation>添加阻抗</translation>
    </message>
    <message>
        <source>Export Impadance Bar</source>
        <translation>导出阻抗条</translation>
    </message>
    <message>
        <source>Inverse All Line Width</source>
        <translation>反算全部线宽</translation>
    </message>
    <message>
        <source>All Calculation</source>
        <translation>全部计算</translation>
    </message>
    <message>
        <source>Press Structure /Impedance Meter Export</source>
        <translation>压合结构/阻抗表导出</translation>
    </message>
    <message>
        <source>Inverse</source>
        <translation>反算</translation>
    </message>
    <message>
        <source>Impedance Calculation</source>
        <translation>阻抗计算</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>参数配置</translation>
    </message>
    <message>
        <source>Calculation</source>
        <translation>计算</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>替换</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Row not selected in stack list!</source>
        <translation>未选择叠层列表中的行!</translation>
    </message>
    <message>
        <source>Different material types can not be replaced!</source>
        <translation>不同材料类型不能替换!</translation>
    </message>
    <message>
        <source>Select Stack Template File</source>
        <translation>选择叠层模板文件</translation>
    </message>
    <message>
        <source>Save Stack Template File</source>
        <translation>保存叠层模板文件</translation>
    </message>
    <message>
        <source>Load stack template file error!</source>
        <translation>加载叠层模板文件出错!</translation>
    </message>
    <message>
        <source>File saved successfully!</source>
        <translation>文件保存成功!</translation>
    </message>
    <message>
        <source>File saved failed!</source>
        <translation>文件保存失败!</translation>
    </message>
    <message>
        <source>Single</source>
        <translation>单端</translation>
    </message>
    <message>
        <source>Diff</source>
        <translation>差分</translation>
    </message>
</context>
<context>
    <name>zrMaterialList</name>
    <message>
        <source>Material List</source>
        <translation>材料列表</translation>
    </message>
    <message>
        <source>Core</source>
        <translation>芯板</translation>
    </message>
    <message>
        <source>Light Board</source>
        <translation>光板</translation>
    </message>
    <message>
        <source>PP</source>
        <translation>PP</translation>
    </message>
    <message>
        <source>Copper</source>
        <translation>铜箔</translation>
    </message>
    <message>
        <source>Input Core Plate Model</source>
        <translation>输入芯板型号</translation>
    </message>
    <message>
        <source>Input Light Board Model</source>
        <translation>输入光板型号</translation>
    </message>
    <message>
        <source>Input PP Model</source>
        <translation>输入PP型号</translation>
    </message>
    <message>
        <source>Input Copper Model</source>
        <translation>输入铜箔型号</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>替换</translation>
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
<context>
    <name>ZrAuditPreview</name>
    <message>
        <source>Manufacturability Analysis</source>
        <translation>可制造性分析</translation>
    </message>
    <message>
        <source>File check in progress, Please wait</source>
        <translation>文件检查中，请稍候</translation>
    </message>
    <message>
        <source>%1 check in progress, Please wait...</source>
        <translation>%1检查中，请稍候...</translation>
    </message>
    <message>
        <source>%1 item has been analyzed, %2 items left :</source>
        <translation>已分析%1项，剩余%2项：</translation>
    </message>
    <message>
        <source>Your File Score is %1</source>
        <translation>您的文件得分为%1</translation>
    </message>
    <message>
        <source>Preprocessing</source>
        <translation>预处理中</translation>
    </message>
    <message>
        <source>File check OK</source>
        <translation>文件检查完成</translation>
    </message>
    <message>
        <source>File check stopped</source>
        <translation>文件检查已停止</translation>
    </message>
    <message>
        <source>Wait For Pause</source>
        <translation>等待暂停</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重新开始</translation>
    </message>
</context>
<context>
    <name>ZrSystemConfigSettingDialog</name>
    <message>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <source>Config Setting</source>
        <translation>配置设置</translation>
    </message>
    <message>
        <source>Reset the default configuration?</source>
        <translation>是否恢复默认配置？</translation>
    </message>
    <message>
        <source>Tips:Every increase of 1oz in copper thickness will increase 2 mil in each parameter ,and so on</source>
        <translation>提示：铜厚每增加1oz，各参数增加2mil，依此类推</translation>
    </message>
    <message>
        <source>analysis</source>
        <translation>分析</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>Bom</source>
        <translation>BOM</translation>
    </message>
    <message>
        <source>Specification value check</source>
        <translation>规格值检查</translation>
    </message>
    <message>
        <source>Tag number check</source>
        <translation>位号检查</translation>
    </message>
    <message>
        <source>Package inspection</source>
        <translation>封装检查</translation>
    </message>
    <message>
        <source>Dosage check</source>
        <translation>用量检查</translation>
    </message>
    <message>
        <source>Material code check</source>
        <translation>物料编码检查</translation>
    </message>
    <message>
        <source>Rout</source>
        <translation>锣带</translation>
    </message>
    <message>
        <source>Preferred tool selection,the first knife</source>
        <translation>优选刀具，第一把刀</translation>
    </message>
    <message>
        <source>Second knife</source>
        <translation>第二把刀</translation>
    </message>
    <message>
        <source>Third knife</source>
        <translation>第三把刀</translation>
    </message>
    <message>
        <source>Marker Point</source>
        <translation>Mark点</translation>
    </message>
    <message>
        <source>Marker Size:</source>
        <translation>Mark点大小：</translation>
    </message>
    <message>
        <source>BreakageLine</source>
        <translation>断线</translation>
    </message>
    <message>
        <source>TypesDevices</source>
        <translation>器件类型</translation>
    </message>
    <message>
        <source>MinLineWidth</source>
        <translation>最小线宽</translation>
    </message>
    <message>
        <source>limit</source>
        <translation>限值</translation>
    </message>
    <message>
        <source>MinLineSpace</source>
        <translation>最小线距</translation>
    </message>
    <message>
        <source>PadWidth</source>
        <translation>焊盘大小</translation>
    </message>
    <message>
        <source>bga</source>
        <translation>BGA</translation>
    </message>
    <message>
        <source>regular</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>trip</source>
        <translation>条形</translation>
    </message>
    <message>
        <source>PadToPadDistance</source>
        <translation>焊盘间距</translation>
    </message>
    <message>
        <source>SameNet</source>
        <translation>同网络</translation>
    </message>
    <message>
        <source>DiffNet</source>
        <translation>不同网络</translation>
    </message>
    <message>
        <source>SameComponent</source>
        <translation>同器件</translation>
    </message>
    <message>
        <source>DiffeComponent</source>
        <translation>不同器件</translation>
    </message>
    <message>
        <source>GridSearch</source>
        <translation>网格铜</translation>
    </message>
    <message>
        <source>lineWidth</source>
        <translation>线宽</translation>
    </message>
    <message>
        <source>lineSpace</source>
        <translation>线距</translation>
    </message>
    <message>
        <source>Aperture</source>
        <translation>孔径</translation>
    </message>
    <message>
        <source>min</source>
        <translation>最小</translation>
    </message>
    <message>
        <source>max</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>thicknessRatio</source>
        <translation>厚径比</translation>
    </message>
    <message>
        <source>Slot</source>
        <translation>槽孔</translation>
    </message>
    <message>
        <source>minSlot</source>
        <translation>最小槽宽</translation>
    </message>
    <message>
        <source>slotRatio</source>
        <translation>槽长宽比</translation>
    </message>
    <message>
        <source>MetalSlot</source>
        <translation>金属槽</translation>
    </message>
    <message>
        <source>Special Hole</source>
        <translation>特殊孔</translation>
    </message>
    <message>
        <source>halfhole</source>
        <translation>半孔</translation>
    </message>
    <message>
        <source>blindhole</source>
        <translation>盲埋孔</translation>
    </message>
    <message>
        <source>blind dis</source>
        <translation>盲埋孔间距</translation>
    </message>
    <message>
        <source>PadStandaredCheck</source>
        <translation>焊盘规格检查</translation>
    </message>
    <message>
        <source>RingHole</source>
        <translation>孔环</translation>
    </message>
    <message>
        <source>VIA Ring hole</source>
        <translation>过孔孔环</translation>
    </message>
    <message>
        <source>Plug Ring hole</source>
        <translation>插件孔孔环</translation>
    </message>
    <message>
        <source>SquareHole</source>
        <translation>方孔</translation>
    </message>
    <message>
        <source>HoleToHole</source>
        <translation>孔到孔</translation>
    </message>
    <message>
        <source>sameNetVia</source>
        <translation>同网络过孔</translation>
    </message>
    <message>
        <source>difNetVia</source>
        <translation>不同网络过孔</translation>
    </message>
    <message>
        <source>plugNet</source>
        <translation>插件孔</translation>
    </message>
    <message>
        <source>HoleToLine</source>
        <translation>孔到线</translation>
    </message>
    <message>
        <source>viaOut</source>
        <translation>过孔到外层</translation>
    </message>
    <message>
        <source>plugOut</source>
        <translation>插件孔到外层</translation>
    </message>
    <message>
        <source>viaIn</source>
        <translation>过孔到内层</translation>
    </message>
    <message>
        <source>plugIn</source>
        <translation>插件孔到内层</translation>
    </message>
    <message>
        <source>nonmetal_tocopper</source>
        <translation>非金属孔到铜</translation>
    </message>
    <message>
        <source>CopperToEdge</source>
        <translation>铜到板边</translation>
    </message>
    <message>
        <source>CoppToEdge</source>
        <translation>铜到板边</translation>
    </message>
    <message>
        <source>SMDtoEdge</source>
        <translation>SMD到板边</translation>
    </message>
    <message>
        <source>hole eage distance</source>
        <translation>孔到板边</translation>
    </message>
    <message>
        <source>HoleInPad</source>
        <translation>盘中孔</translation>
    </message>
    <message>
        <source>MaskCheck</source>
        <translation>阻焊检查</translation>
    </message>
    <message>
        <source>CoverageLimit</source>
        <translation>覆盖限值</translation>
    </message>
    <message>
        <source>BridgeSpace</source>
        <translation>阻焊桥</translation>
    </message>
    <message>
        <source>NoBridgeLimit</source>
        <translation>缺阻焊桥</translation>
    </message>
    <message>
        <source>DrlDensity</source>
        <translation>孔密度</translation>
    </message>
    <message>
        <source>GoldAreaRatio</source>
        <translation>沉金面积</translation>
    </message>
    <message>
        <source>TestPoint</source>
        <translation>测试点</translation>
    </message>
    <message>
        <source>IPCComparison</source>
        <translation>IPC网表对比</translation>
    </message>
    <message>
        <source>reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>The rules were not saved: the value &quot;%1&quot; of %2 in the rule %3 is not a number.</source>
        <translation>规则未保存：规则 %3 中 %2 的值“%1”不是数字。</translation>
    </message>
    <message>
        <source>The rules could not be saved to %1: %2</source>
        <translation>规则无法保存到 %1：%2</translation>
    </message>
</context>
</TS>
