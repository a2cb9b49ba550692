// The rule groups of the audit rule form, in the order of the rule list:
// each group's switch row first, then its limit rows with the red, orange and
// green boxes in their columns.
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "deskshell/auditrules/ZrSystemConfigSettingForm.h"

// Builds the groups that do not follow the pattern of three limit columns: five Bom switches in
// one box, a row of tool sizes, a marker size and two groups with nothing but a switch. SetupFrame
// must have run before, since the builder works on the scroll area it makes. The members named
// here have to be set before the dialog's constructor goes on, because hiding, loading and saving
// reach the widgets through them.
void Ui_ZrSystemConfigSettingDialog::SetupSwitchGroups(ZrRuleFormBuilder& b) {
    // Bom
    {
        // The dialog's constructor hides this group, yet its rows are still needed: LoadTagNumber
        // checks the tag number buttons, the constructor puts the five pairs into button groups,
        // and BuildEntries reads the Yes button of every switch. Without a row those pointers
        // would lead to no button.
        const ZrFormGroup g = b.Group(ZR_MEMBER(groupBox_13), "Bom", ZR_MEMBER(verticalLayout_4), ZrGroupFont::Default);
        // Each of these calls makes the switch of a separate rule, while the other groups of the
        // form have one switch each. The constructor pairs Yes with No by an explicit list, so
        // further rows belong in that list too; two pairs left out of it would exclude each other
        // inside this shared box.
        b.BomRow(g, ZR_MEMBER(horizontalLayout_3), ZR_MEMBER(label_28), ZR_MEMBER(Specification_yes_2),
                 ZR_MEMBER(Specification_no_2), ZR_MEMBER(label_29), "Specification value check");
        b.BomRow(g, ZR_MEMBER(horizontalLayout_4), ZR_MEMBER(label_31), ZR_MEMBER(tag_number_yes_3),
                 ZR_MEMBER(tag_number_no_3), ZR_MEMBER(label_33), "Tag number check");
        b.BomRow(g, ZR_MEMBER(horizontalLayout_5), ZR_MEMBER(label_35), ZR_MEMBER(Package_yes_4),
                 ZR_MEMBER(Package_no_4), ZR_MEMBER(label_36), "Package inspection");
        b.BomRow(g, ZR_MEMBER(horizontalLayout_6), ZR_MEMBER(label_40), ZR_MEMBER(Dosage_yes_5), ZR_MEMBER(Dosage_no_5),
                 ZR_MEMBER(label_43), "Dosage check");
        b.BomRow(g, ZR_MEMBER(horizontalLayout_7), ZR_MEMBER(label_86), ZR_MEMBER(Material_yes_6),
                 ZR_MEMBER(Material_no_6), ZR_MEMBER(label_90), "Material code check");
    }
    // Rout
    {
        const ZrFormGroup g =
            b.Group(ZR_MEMBER(groupBox_18), "Rout", ZR_MEMBER(verticalLayout_5), ZrGroupFont::Default);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_8), ZR_MEMBER(label_10), ZR_MEMBER(knife_yes_2),
                    ZR_MEMBER(knife_no_2), ZrRowEnd::RoutStretch);
        // Three sizes share this row, each caption ahead of its box, with one unit label at the
        // end for all of them. It is put together piece by piece because LimitRow takes a single
        // caption for its cells.
        QHBoxLayout* tools = b.Row(g.layout, ZR_MEMBER(horizontalLayout_9));
        b.Label(g.box, tools, ZR_MEMBER(label_11), "Preferred tool selection,the first knife");
        b.PlainBox(g.box, tools, ZR_MEMBER(lineEdit_first_knife));
        b.Label(g.box, tools, ZR_MEMBER(label_14), "Second knife");
        b.PlainBox(g.box, tools, ZR_MEMBER(lineEdit__second_knife));
        b.Label(g.box, tools, ZR_MEMBER(label_16), "Third knife");
        b.PlainBox(g.box, tools, ZR_MEMBER(lineEdit_third_knife));
        // The text "mm" is only a start. SetUnitText renames this label together with
        // unit_label_marker and the unit labels of the limit rows, 34 in all. A new unit label
        // that is not in zrRuleUnitLabels() would go on saying "mm" while its box shows mil.
        b.Label(g.box, tools, ZR_MEMBER(unit_label_knife), "mm");
        // Item 0 is the long first caption. It is the one item given a stretch factor here, so it
        // takes the spare width and the rest stays close together. QBoxLayout ignores a stretch
        // for an item it does not have yet, so this has to follow the additions.
        tools->setStretch(0, 2);
    }
    // Marker Point
    {
        // NarrowGroup takes a layout of its own ahead of the group box, here horizontalLayout_16,
        // which Group does not. Inside the box the switch row, the size row and the unit label
        // stand side by side, as the group's layout is a horizontal one.
        const ZrFormGroup g = b.NarrowGroup(ZR_MEMBER(horizontalLayout_16), ZR_MEMBER(groupBox_17), "Marker Point",
                                            ZR_MEMBER(horizontalLayout_2));
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_10), ZR_MEMBER(label_7), ZR_MEMBER(marker_points_yes),
                    ZR_MEMBER(marker_points_no), ZrRowEnd::None);
        QHBoxLayout* size = b.Row(g.layout, ZR_MEMBER(horizontalLayout_11));
        b.Label(g.box, size, ZR_MEMBER(label_8), "Marker Size:");
        b.PlainBox(g.box, size, ZR_MEMBER(lineEdit_marker_points));
        size->setStretch(0, 2);
        // Goes into the group's layout and not into the size row, which makes it the third item,
        // after the two rows.
        b.Label(g.box, g.layout, ZR_MEMBER(unit_label_marker), "mm");
        // Equal factors split the spare width evenly between the switch row and the size row; the
        // unit label, item 2, is given none here. Both rows have to be in the layout by now, so a
        // row inserted ahead of them would shift these indexes.
        horizontalLayout_2->setStretch(0, 1);
        horizontalLayout_2->setStretch(1, 1);
    }
    // BreakageLine
    {
        // A switch without limits: there is no box here to convert or check, so the state of the
        // two buttons is all the user can set.
        const ZrFormGroup g = b.NarrowGroup(ZR_MEMBER(horizontalLayout_14), ZR_MEMBER(groupBox_7), "BreakageLine",
                                            ZR_MEMBER(verticalLayout_6));
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_12), ZR_MEMBER(label_2), ZR_MEMBER(BreakageLine_yes),
                    ZR_MEMBER(BreakageLine_no), ZrRowEnd::None);
    }
    // TypesDevices
    {
        // Also hidden by the dialog's constructor. The user cannot change this switch, so a save
        // writes the state that the last load gave it. Note that the buttons are spelled
        // TypedefDevices while the title reads TypesDevices.
        const ZrFormGroup g = b.NarrowGroup(ZR_MEMBER(horizontalLayout_33), ZR_MEMBER(groupBox_19), "TypesDevices",
                                            ZR_MEMBER(verticalLayout_7));
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_13), ZR_MEMBER(label_17), ZR_MEMBER(TypedefDevices_yes),
                    ZR_MEMBER(TypedefDevices_no), ZrRowEnd::None);
    }
}

// Builds five groups of one pattern: the switch, then rows with a box in each of the three columns
// and a length unit. The place of a box does not decide what it stores, since zrRuleFields() ties
// the box member to its rule and field. Swapping two members in a row would thus show each number
// under the other's colour but save it to the same field as before.
void Ui_ZrSystemConfigSettingDialog::SetupTrackAndPadGroups(ZrRuleFormBuilder& b) {
    // MinLineWidth
    {
        const ZrFormGroup g =
            b.Group(ZR_MEMBER(groupBox_8), "MinLineWidth", ZR_MEMBER(verticalLayout_8), ZrGroupFont::Default);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_15), ZR_MEMBER(label_3), ZR_MEMBER(MinLineWidth_yes),
                    ZR_MEMBER(MinLineWidth_no));
        // The cells run from left to right as red, orange and green, held here by the members
        // ending in low, up and gen. Later rows depart from this, so take the column from the
        // order of the cells and not from the name.
        b.LimitRow(
            g, ZR_MEMBER(horizontalLayout_17), ZR_MEMBER(label_4), "limit",
            {ZrBox(ZR_MEMBER(MinLineWidth_low)), ZrBox(ZR_MEMBER(MinLineWidth_up)), ZrBox(ZR_MEMBER(MinLineWidth_gen))},
            ZrUnit(ZR_MEMBER(unit_label)));
    }
    // MinLineSpace
    {
        const ZrFormGroup g =
            b.Group(ZR_MEMBER(groupBox_9), "MinLineSpace", ZR_MEMBER(verticalLayout_11), ZrGroupFont::Default);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_18), ZR_MEMBER(label_34), ZR_MEMBER(MinLineSpace_yes),
                    ZR_MEMBER(MinLineSpace_no));
        b.LimitRow(
            g, ZR_MEMBER(horizontalLayout_19), ZR_MEMBER(label_6), "limit",
            {ZrBox(ZR_MEMBER(MinLineSpace_low)), ZrBox(ZR_MEMBER(MinLineSpace_up)), ZrBox(ZR_MEMBER(MinLineSpace_gen))},
            ZrUnit(ZR_MEMBER(unit_label_2)));
    }
    // PadWidth
    {
        // One switch covers all three rows below; there is no way to turn a single row off.
        const ZrFormGroup g =
            b.Group(ZR_MEMBER(groupBox_16), "PadWidth", ZR_MEMBER(verticalLayout_12), ZrGroupFont::Default);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_20), ZR_MEMBER(label_39), ZR_MEMBER(PadWidth_yes),
                    ZR_MEMBER(PadWidth_no));
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_21), ZR_MEMBER(label_23), "bga",
                   {ZrBox(ZR_MEMBER(bga_low)), ZrBox(ZR_MEMBER(bga_up)), ZrBox(ZR_MEMBER(bga_gen))},
                   ZrUnit(ZR_MEMBER(unit_label_3)));
        // The red box of this row is regular_38, where the rows next to it use a name ending in
        // low. The member is what the field table refers to, so a new name has to be changed there
        // as well.
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_22), ZR_MEMBER(label_30), "regular",
                   {ZrBox(ZR_MEMBER(regular_38)), ZrBox(ZR_MEMBER(regular_up)), ZrBox(ZR_MEMBER(regular_gen))},
                   ZrUnit(ZR_MEMBER(unit_label_4)));
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_23), ZR_MEMBER(label_32), "trip",
                   {ZrBox(ZR_MEMBER(trip_low)), ZrBox(ZR_MEMBER(trip_up)), ZrBox(ZR_MEMBER(trip_gen))},
                   ZrUnit(ZR_MEMBER(unit_label_5)));
    }
    // PadToPadDistance
    {
        // The unit labels here are numbered 29 to 32, between 5 above and 7 below. The numbers say
        // nothing about position: each row names its own label, and SetUnitText reaches it through
        // the list of members.
        const ZrFormGroup g =
            b.Group(ZR_MEMBER(groupBox_15), "PadToPadDistance", ZR_MEMBER(verticalLayout_13), ZrGroupFont::Default);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_24), ZR_MEMBER(label_37), ZR_MEMBER(PadToPadDistance_yes),
                    ZR_MEMBER(PadToPadDistance_no));
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_25), ZR_MEMBER(label_24), "SameNet",
                   {ZrBox(ZR_MEMBER(SameNet_low)), ZrBox(ZR_MEMBER(SameNet_up)), ZrBox(ZR_MEMBER(SameNet_gen))},
                   ZrUnit(ZR_MEMBER(unit_label_29)));
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_26), ZR_MEMBER(label_25), "DiffNet",
                   {ZrBox(ZR_MEMBER(DiffNet_low)), ZrBox(ZR_MEMBER(DiffNet_up)), ZrBox(ZR_MEMBER(DiffNet_gen))},
                   ZrUnit(ZR_MEMBER(unit_label_30)));
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_27), ZR_MEMBER(label_26), "SameComponent",
                   {ZrBox(ZR_MEMBER(SameComponent_low)), ZrBox(ZR_MEMBER(SameComponent_up)),
                    ZrBox(ZR_MEMBER(SameComponent_gen))},
                   ZrUnit(ZR_MEMBER(unit_label_31)));
        // The spelling "DiffeComponent" is a source text for translation as well as part of the
        // member names. A changed caption would no longer match its entry in a translation.
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_28), ZR_MEMBER(label_27), "DiffeComponent",
                   {ZrBox(ZR_MEMBER(DiffeComponent_low)), ZrBox(ZR_MEMBER(DiffeComponent_up)),
                    ZrBox(ZR_MEMBER(DiffeComponent_gen))},
                   ZrUnit(ZR_MEMBER(unit_label_32)));
    }
    // GridSearch
    {
        // These boxes are separate from those of MinLineWidth and MinLineSpace, in spite of the
        // similar captions, so an edit in one group leaves the other alone.
        const ZrFormGroup g =
            b.Group(ZR_MEMBER(groupBox_14), "GridSearch", ZR_MEMBER(verticalLayout_14), ZrGroupFont::Default);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_29), ZR_MEMBER(label_38), ZR_MEMBER(GridSearch_yes),
                    ZR_MEMBER(GridSearch_no));
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_30), ZR_MEMBER(label_12), "lineWidth",
                   {ZrBox(ZR_MEMBER(GridSearch_lineWidth_low)), ZrBox(ZR_MEMBER(GridSearch_lineWidth_up)),
                    ZrBox(ZR_MEMBER(GridSearch_lineWidth_gen))},
                   ZrUnit(ZR_MEMBER(unit_label_7)));
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_31), ZR_MEMBER(label_13), "lineSpace",
                   {ZrBox(ZR_MEMBER(GridSearch_lineSpace_low)), ZrBox(ZR_MEMBER(GridSearch_lineSpace_up)),
                    ZrBox(ZR_MEMBER(GridSearch_lineSpace_gen))},
                   ZrUnit(ZR_MEMBER(unit_label_8)));
    }
}

// Builds the groups about holes and slots, where some rows have fewer than three limits. A ZrGap
// takes the place of a missing box, so that the boxes after it keep their columns; leaving it out
// would move them one column to the left.
void Ui_ZrSystemConfigSettingDialog::SetupHoleGroups(ZrRuleFormBuilder& b) {
    // Aperture
    {
        const ZrFormGroup g =
            b.Group(ZR_MEMBER(groupBox_11), "Aperture", ZR_MEMBER(verticalLayout_15), ZrGroupFont::Default);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_32), ZR_MEMBER(label_5), ZR_MEMBER(Aperture_yes),
                    ZR_MEMBER(Aperture_no));
        b.LimitRow(
            g, ZR_MEMBER(horizontalLayout_34), ZR_MEMBER(label_9), "min",
            {ZrBox(ZR_MEMBER(Aperture_min_low)), ZrBox(ZR_MEMBER(Aperture_min_up)), ZrBox(ZR_MEMBER(Aperture_min_gen))},
            ZrUnit(ZR_MEMBER(unit_label_9)));
        // Only the orange column has a box, so "max" has a single limit with a gap on either side.
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_35), ZR_MEMBER(label_22), "max",
                   {ZrGap(120), ZrBox(ZR_MEMBER(Aperture_max_up)), ZrGap(120)}, ZrUnit(ZR_MEMBER(unit_label_10)));
        // A ratio has no length unit, so the row ends with a blank label, the member called label,
        // where "min" and "max" have a unit label. The boxes stand in the red and green columns
        // with the gap between them.
        b.LimitRow(
            g, ZR_MEMBER(horizontalLayout_36), ZR_MEMBER(label_15), "thicknessRatio",
            {ZrBox(ZR_MEMBER(Aperture_thicknessratio_low)), ZrGap(120), ZrBox(ZR_MEMBER(Aperture_thicknessratio_gen))},
            ZrBlank(ZR_MEMBER(label)));
    }
    // Slot
    {
        // The member with the trailing underscore is the group box itself; Slot_yes and Slot_no
        // are its buttons.
        const ZrFormGroup g = b.Group(ZR_MEMBER(Slot_), "Slot", ZR_MEMBER(verticalLayout_16), ZrGroupFont::Default);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_37), ZR_MEMBER(label_41), ZR_MEMBER(Slot_yes), ZR_MEMBER(Slot_no));
        b.LimitRow(
            g, ZR_MEMBER(horizontalLayout_38), ZR_MEMBER(label_42), "minSlot",
            {ZrBox(ZR_MEMBER(Slot_minslot_low)), ZrBox(ZR_MEMBER(Slot_minslot_up)), ZrBox(ZR_MEMBER(Slot_minslot_gen))},
            ZrUnit(ZR_MEMBER(unit_label_11)));
        // All three columns are filled, but the value is a ratio, so label_45 stays blank and a
        // change between mil and millimetres leaves the row alone.
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_39), ZR_MEMBER(label_44), "slotRatio",
                   {ZrBox(ZR_MEMBER(slotRatio_low)), ZrBox(ZR_MEMBER(slotRatio_up)), ZrBox(ZR_MEMBER(slotRatio_gen))},
                   ZrBlank(ZR_MEMBER(label_45)));
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_40), ZR_MEMBER(label_46), "MetalSlot",
                   {ZrGap(120), ZrBox(ZR_MEMBER(MetalSlot_up)), ZrGap(120)}, ZrUnit(ZR_MEMBER(unit_label_12)));
    }
    // Special Hole
    {
        // Half holes and blind holes share this one switch. Entries of a rule file with the keys
        // "HalfHole" and "BlindHole" do not reach these rows, because LoadEntry finds no switch
        // for them.
        const ZrFormGroup g =
            b.Group(ZR_MEMBER(groupBox_10), "Special Hole", ZR_MEMBER(verticalLayout_17), ZrGroupFont::TenPoint);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_41), ZR_MEMBER(label_59), ZR_MEMBER(Special_Hole_yes_3),
                    ZR_MEMBER(Special_Hole_no_3));
        // The box ending in gen_2 stands in the second column here and the third is empty, whereas
        // in the rows of Aperture and Slot a box ending in gen stands in the third.
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_42), ZR_MEMBER(label_50), "halfhole",
                   {ZrBox(ZR_MEMBER(halfhole_low_2)), ZrBox(ZR_MEMBER(halfhole_gen_2)), ZrGap(120)},
                   ZrUnit(ZR_MEMBER(unit_label_34)));
        // The one box stands in the first column, followed by two gaps of 118 where the other rows
        // use 120.
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_43), ZR_MEMBER(label_54), "blindhole",
                   {ZrBox(ZR_MEMBER(blindhole_gen_2)), ZrGap(118), ZrGap(118)}, ZrUnit(ZR_MEMBER(unit_label_35)));
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_44), ZR_MEMBER(label_64), "blind dis",
                   {ZrBox(ZR_MEMBER(blind_distance_low_2)), ZrBox(ZR_MEMBER(blind_distance_up_2)),
                    ZrBox(ZR_MEMBER(blind_distance_gen_2))},
                   ZrUnit(ZR_MEMBER(unit_label_36)));
    }
    // PadStandaredCheck
    {
        // The third group that the dialog's constructor hides. It has to be built all the same, as
        // LoadRule sets its buttons and BuildEntries reads them.
        const ZrFormGroup g =
            b.Group(ZR_MEMBER(groupBox_12), "PadStandaredCheck", ZR_MEMBER(verticalLayout_18), ZrGroupFont::TenPoint);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_45), ZR_MEMBER(label_87), ZR_MEMBER(PadStandaredCheck_yes_2),
                    ZR_MEMBER(PadStandaredCheck_no_2));
    }
    // RingHole
    {
        // Neither row of this group has a unit label. Both end with a blank one, so SetUnitText
        // changes nothing here.
        const ZrFormGroup g =
            b.Group(ZR_MEMBER(groupBox_6), "RingHole", ZR_MEMBER(verticalLayout_19), ZrGroupFont::TenPoint);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_46), ZR_MEMBER(label_57), ZR_MEMBER(RingHole_yes_2),
                    ZR_MEMBER(RingHole_no_2));
        b.LimitRow(
            g, ZR_MEMBER(horizontalLayout_47), ZR_MEMBER(label_47), "VIA Ring hole",
            {ZrBox(ZR_MEMBER(via_ringhole_low)), ZrBox(ZR_MEMBER(via_ringhole_up)), ZrBox(ZR_MEMBER(via_ringhole_gen))},
            ZrBlank(ZR_MEMBER(label_66)));
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_48), ZR_MEMBER(label_68), "Plug Ring hole",
                   {ZrBox(ZR_MEMBER(plug_ringhole_low)), ZrBox(ZR_MEMBER(plug_ringhole_up)),
                    ZrBox(ZR_MEMBER(plug_ringhole_gen))},
                   ZrBlank(ZR_MEMBER(label_73)));
    }
    // SquareHole
    {
        // A switch alone, with no limits to enter.
        const ZrFormGroup g =
            b.Group(ZR_MEMBER(groupBox_3), "SquareHole", ZR_MEMBER(verticalLayout_20), ZrGroupFont::TenPoint);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_49), ZR_MEMBER(label_51), ZR_MEMBER(SquareHole_yes),
                    ZR_MEMBER(SquareHole_no));
    }
}

// Builds the remaining groups, from distances between holes, lines and edges to single limits and
// plain switches. It runs last of the four group methods, and setupUi puts the expanding spacer
// after it, so a group added at the end of this method still stands above the spare space.
void Ui_ZrSystemConfigSettingDialog::SetupSpacingAndCountGroups(ZrRuleFormBuilder& b) {
    // HoleToHole
    {
        const ZrFormGroup g =
            b.Group(ZR_MEMBER(groupBox_20), "HoleToHole", ZR_MEMBER(verticalLayout_21), ZrGroupFont::Default);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_50), ZR_MEMBER(label_55), ZR_MEMBER(HoleToHole_yes),
                    ZR_MEMBER(HoleToHole_no));
        // The box ending in up stands in the green column in this row, while in the two rows below
        // it is the middle one. The gap holds the orange column open.
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_51), ZR_MEMBER(label_56), "sameNetVia",
                   {ZrBox(ZR_MEMBER(sameNetVia_low)), ZrGap(120), ZrBox(ZR_MEMBER(sameNetVia_up))},
                   ZrUnit(ZR_MEMBER(unit_label_15)));
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_52), ZR_MEMBER(label_58), "difNetVia",
                   {ZrBox(ZR_MEMBER(difNetVia_low)), ZrBox(ZR_MEMBER(difNetVia_up)), ZrBox(ZR_MEMBER(difNetVia_gen))},
                   ZrUnit(ZR_MEMBER(unit_label_16)));
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_53), ZR_MEMBER(label_60), "plugNet",
                   {ZrBox(ZR_MEMBER(plugNet_low)), ZrBox(ZR_MEMBER(plugNet_up)), ZrBox(ZR_MEMBER(plugNet_gen))},
                   ZrUnit(ZR_MEMBER(unit_label_17)));
    }
    // HoleToLine
    {
        // The group with the most rows: five rows of three boxes, fifteen numbers under one
        // switch. A single box that holds no number is enough to stop the save of the whole form.
        const ZrFormGroup g =
            b.Group(ZR_MEMBER(groupBox_21), "HoleToLine", ZR_MEMBER(verticalLayout_22), ZrGroupFont::Default);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_54), ZR_MEMBER(label_62), ZR_MEMBER(HoleToLine_yes),
                    ZR_MEMBER(HoleToLine_no));
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_55), ZR_MEMBER(label_63), "viaOut",
                   {ZrBox(ZR_MEMBER(viaOut_low)), ZrBox(ZR_MEMBER(viaOut_up)), ZrBox(ZR_MEMBER(viaOut_gen))},
                   ZrUnit(ZR_MEMBER(unit_label_18)));
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_56), ZR_MEMBER(label_65), "plugOut",
                   {ZrBox(ZR_MEMBER(plugOut_low)), ZrBox(ZR_MEMBER(plugOut_up)), ZrBox(ZR_MEMBER(plugOut_gen))},
                   ZrUnit(ZR_MEMBER(unit_label_19)));
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_57), ZR_MEMBER(label_67), "viaIn",
                   {ZrBox(ZR_MEMBER(viaIn_low)), ZrBox(ZR_MEMBER(viaIn_up)), ZrBox(ZR_MEMBER(viaIn_gen))},
                   ZrUnit(ZR_MEMBER(unit_label_20)));
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_58), ZR_MEMBER(label_69), "plugIn",
                   {ZrBox(ZR_MEMBER(plugIn_low)), ZrBox(ZR_MEMBER(plugIn_up)), ZrBox(ZR_MEMBER(plugIn_gen))},
                   ZrUnit(ZR_MEMBER(unit_label_21)));
        // Its unit label is number 27, not the next after 21, because the numbers of the labels do
        // not follow the rows.
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_59), ZR_MEMBER(label_70), "nonmetal_tocopper",
                   {ZrBox(ZR_MEMBER(nonmetal_tocopper_low)), ZrBox(ZR_MEMBER(nonmetal_tocopper_up)),
                    ZrBox(ZR_MEMBER(nonmetal_tocopper_gen))},
                   ZrUnit(ZR_MEMBER(unit_label_27)));
    }
    // CopperToEdge
    {
        const ZrFormGroup g =
            b.Group(ZR_MEMBER(groupBox_22), "CopperToEdge", ZR_MEMBER(verticalLayout_23), ZrGroupFont::Default);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_60), ZR_MEMBER(label_71), ZR_MEMBER(CopperToEdge_yes),
                    ZR_MEMBER(CopperToEdge_no));
        b.LimitRow(
            g, ZR_MEMBER(horizontalLayout_61), ZR_MEMBER(label_72), "CoppToEdge",
            {ZrBox(ZR_MEMBER(CopperToEdge_low)), ZrBox(ZR_MEMBER(CopperToEdge_up)), ZrBox(ZR_MEMBER(CopperToEdge_gen))},
            ZrUnit(ZR_MEMBER(unit_label_22)));
        // SMDtoEdge is the label that carries the caption, not a box. The two boxes have the
        // colours in their names, red and yellow, and fill the first two columns; the third is
        // left empty.
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_62), ZR_MEMBER(SMDtoEdge), "SMDtoEdge",
                   {ZrBox(ZR_MEMBER(SMDToEdgeRedUp)), ZrBox(ZR_MEMBER(SMDToEdgeYellowUp)), ZrGap(120)},
                   ZrUnit(ZR_MEMBER(unit_label_26)));
        // A single limit in the middle column. Besides the unit label the row names a further
        // label, label_89, as its last argument; the rows above leave that argument out.
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_63), ZR_MEMBER(label_88), "hole eage distance",
                   {ZrGap(120), ZrBox(ZR_MEMBER(hole_to_eage_low_lineedit)), ZrGap(120)},
                   ZrUnit(ZR_MEMBER(unit_label_33)), ZR_MEMBER(label_89));
    }
    // HoleInPad
    {
        // No limit rows here either, so on and off is all that this rule offers.
        const ZrFormGroup g =
            b.Group(ZR_MEMBER(groupBox_4), "HoleInPad", ZR_MEMBER(verticalLayout_24), ZrGroupFont::TenPoint);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_64), ZR_MEMBER(label_74), ZR_MEMBER(HoleInPad_yes),
                    ZR_MEMBER(HoleInPad_no));
    }
    // MaskCheck
    {
        // The three rows below are built alike: boxes for red and yellow, an empty third column
        // and a length unit.
        const ZrFormGroup g =
            b.Group(ZR_MEMBER(groupBox_5), "MaskCheck", ZR_MEMBER(verticalLayout_25), ZrGroupFont::TenPoint);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_65), ZR_MEMBER(label_75), ZR_MEMBER(MaskCheck_yes),
                    ZR_MEMBER(MaskCheck_no));
        // CoverageLimit, like BridgeSpaceLimit and NoBridgeLimit below, is the label in front of
        // the row. The boxes are the members ending in RedUp and YellowUp.
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_66), ZR_MEMBER(CoverageLimit), "CoverageLimit",
                   {ZrBox(ZR_MEMBER(CoverageRedUp)), ZrBox(ZR_MEMBER(CoverageYellowUp)), ZrGap(120)},
                   ZrUnit(ZR_MEMBER(unit_label_23)));
        // The member is called BridgeSpaceLimit but its caption reads "BridgeSpace", so a search
        // for the text seen on the form does not lead straight to the label.
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_67), ZR_MEMBER(BridgeSpaceLimit), "BridgeSpace",
                   {ZrBox(ZR_MEMBER(BridgeSpaceRedUp)), ZrBox(ZR_MEMBER(BridgeSpaceYellowUp)), ZrGap(120)},
                   ZrUnit(ZR_MEMBER(unit_label_24)));
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_68), ZR_MEMBER(NoBridgeLimit), "NoBridgeLimit",
                   {ZrBox(ZR_MEMBER(NoBridgeRedUp)), ZrBox(ZR_MEMBER(NoBridgeYellowUp)), ZrGap(120)},
                   ZrUnit(ZR_MEMBER(unit_label_25)));
    }
    // DrlDensity
    {
        const ZrFormGroup g =
            b.Group(ZR_MEMBER(groupBox_23), "DrlDensity", ZR_MEMBER(verticalLayout_26), ZrGroupFont::Default);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_69), ZR_MEMBER(label_76), ZR_MEMBER(DrlDensity_yes),
                    ZR_MEMBER(DrlDensity_no));
        // ZrNoUnit names no label at all, unlike ZrBlank, which still names one that stays blank.
        // The row gives label_78 as its further label instead.
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_70), ZR_MEMBER(label_77), "limit",
                   {ZrGap(120), ZrBox(ZR_MEMBER(DrlDensity_gen)), ZrGap(120)}, ZrNoUnit(), ZR_MEMBER(label_78));
    }
    // GoldAreaRatio
    {
        const ZrFormGroup g =
            b.Group(ZR_MEMBER(groupBox_24), "GoldAreaRatio", ZR_MEMBER(verticalLayout_27), ZrGroupFont::Default);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_71), ZR_MEMBER(label_79), ZR_MEMBER(GoldAreaRatio_yes),
                    ZR_MEMBER(GoldAreaRatio_no));
        // Built like the row of DrlDensity: one box in the middle column between two gaps, no
        // unit, and a further label at the end.
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_72), ZR_MEMBER(label_80), "limit",
                   {ZrGap(120), ZrBox(ZR_MEMBER(GoldAreaRatio_gen)), ZrGap(120)}, ZrNoUnit(), ZR_MEMBER(label_81));
    }
    // TestPoint
    {
        const ZrFormGroup g =
            b.Group(ZR_MEMBER(groupBox_25), "TestPoint", ZR_MEMBER(verticalLayout_28), ZrGroupFont::Default);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_73), ZR_MEMBER(label_82), ZR_MEMBER(TestPoint_yes),
                    ZR_MEMBER(TestPoint_no));
        // The third row of this kind. With no unit label in the row, a change of unit shows
        // nothing new here.
        b.LimitRow(g, ZR_MEMBER(horizontalLayout_74), ZR_MEMBER(label_83), "limit",
                   {ZrGap(120), ZrBox(ZR_MEMBER(TestPoint_gen)), ZrGap(120)}, ZrNoUnit(), ZR_MEMBER(label_84));
    }
    // IPCComparison
    {
        // The last of the 29 switches: five in the Bom box and one in each of the other 24 groups,
        // as many as zrRuleSwitches() lists. A new group needs an entry there and its boxes in
        // zrRuleFields(); without them it would appear on the form but be neither loaded nor
        // saved.
        const ZrFormGroup g = b.Group(ZR_MEMBER(IPCComparisonGroupBox), "IPCComparison", ZR_MEMBER(verticalLayout_29),
                                      ZrGroupFont::Default);
        b.ActionRow(g, ZR_MEMBER(horizontalLayout_75), ZR_MEMBER(label_85), ZR_MEMBER(IPCComparison_yes),
                    ZR_MEMBER(IPCComparison_no));
    }
}
