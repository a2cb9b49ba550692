/*
 * Checks how the rows of an ODB++ matrix decide what each layer of a job is. A MatrixJob turns a
 * list of literal rows into layers and key maps, ApplyMatrixFunctions works on these pairs, and
 * the tests then read name, type, polarity and old name back from the layers. Results are compared
 * by place in the list, which need not be the order of the row numbers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "auditcore/intake/OdbMatrixFunction.h"
#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayer.h"
#include "boardkit/model/ZrStringUtil.h"

namespace {

// The fields are the texts of a matrix row as they stand in the file, so the row number is text
// too.
struct Row {
    const char* row;  // "" for none
    const char* context;
    const char* type;
    const char* polarity;
    const char* name;
};

// The job is given back through Release and not by delete, so unique_ptr needs its own deleter.
struct JobRelease {
    void operator()(ZrJob* job) const { job->Release(); }
};

// A job with a layer per row, named as the reader names them, and the rows.
struct MatrixJob {
    std::unique_ptr<ZrJob, JobRelease> job{ZrJob::Create()};
    std::vector<MatrixLayer> rows;

    // Builds the state before recognition: each layer carries its matrix name and a neutral type.
    // The rows refer to the layers appended to the job, so the job is kept beside them for as long
    // as they are used.
    explicit MatrixJob(const std::vector<Row>& list) {
        for (const Row& r : list) {
            ZrLayer* layer = ZrLayer::Create();
            layer->SetName(ZrStringToWString(r.name).c_str());
            // Starting from LAYER_OTHER makes sure that any other type seen later was set by the
            // recognition.
            layer->SetLayerType(LAYER_OTHER);
            job->AppendLayer(layer);
            OdbKeyMap block = {{"CONTEXT", r.context}, {"TYPE", r.type}, {"POLARITY", r.polarity}, {"NAME", r.name}};
            // A row without a number lacks the key altogether, which is not the same as an empty
            // value under it.
            if (*r.row) block["ROW"] = r.row;
            rows.push_back({layer, block});
        }
    }
    std::string NameOf(std::size_t i) const { return ZrWStringToString(rows[i].layer->GetName()); }
};

}  // namespace

// The stack is read from the rows: copper by its place among the copper rows,
// a surface layer by its side of the copper, whatever the names say.
TEST(OdbMatrixFunction, LayersAreRecognisedFromTheirRows) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        std::vector<const char*> names;  // after recognition, by row of the list
    };
    // Copper is counted by row number among the BOARD rows: four copper rows become Top Layer,
    // Inner2, Inner3 and Bot Layer. A mask, paste or silkscreen row before the first copper row is
    // on top, one after the last is at the bottom, so "bottom_mask" in row 1 becomes Top Solder.
    // Between copper rows it has no side and keeps its name, as do MISC, drill and dielectric
    // rows. A rout row becomes Outline, except where there is no copper at all.
    const std::vector<Case> cases = {
        {"KiCad's two layers",
         {{"1", "BOARD", "COMPONENT", "POSITIVE", "comp_+_top"},
          {"2", "BOARD", "SILK_SCREEN", "POSITIVE", "f.silkscreen"},
          {"3", "BOARD", "SOLDER_PASTE", "POSITIVE", "f.paste"},
          {"4", "BOARD", "SOLDER_MASK", "POSITIVE", "f.mask"},
          {"5", "BOARD", "SIGNAL", "POSITIVE", "f.cu"},
          {"6", "BOARD", "DIELECTRIC", "POSITIVE", "dielectric_1"},
          {"7", "BOARD", "SIGNAL", "POSITIVE", "b.cu"},
          {"8", "BOARD", "SOLDER_MASK", "POSITIVE", "b.mask"},
          {"9", "BOARD", "SILK_SCREEN", "POSITIVE", "b.silkscreen"},
          {"10", "MISC", "DOCUMENT", "POSITIVE", "edge.cuts"},
          {"11", "BOARD", "DRILL", "POSITIVE", "drill"},
          {"12", "BOARD", "ROUT", "POSITIVE", "rout"}},
         {"comp_+_top", "Top Silk", "Top Paste", "Top Solder", "Top Layer", "dielectric_1", "Bot Layer", "Bot Solder",
          "Bot Silk", "edge.cuts", "drill", "Outline"}},
        {"four layers with a negative plane, names that mislead",
         {{"1", "BOARD", "SOLDER_MASK", "POSITIVE", "bottom_mask"},
          {"2", "BOARD", "SIGNAL", "POSITIVE", "l4"},
          {"3", "BOARD", "POWER_GROUND", "NEGATIVE", "gnd"},
          {"4", "BOARD", "MIXED", "POSITIVE", "l2"},
          {"5", "BOARD", "SIGNAL", "POSITIVE", "l1"},
          {"6", "BOARD", "SOLDER_PASTE", "POSITIVE", "top_paste"}},
         {"Top Solder", "Top Layer", "Inner2", "Inner3", "Bot Layer", "Bot Paste"}},
        {"rows listed out of order",
         {{"3", "BOARD", "SIGNAL", "POSITIVE", "b"},
          {"1", "BOARD", "SILK_SCREEN", "POSITIVE", "s"},
          {"2", "BOARD", "SIGNAL", "POSITIVE", "t"},
          {"4", "BOARD", "SILK_SCREEN", "POSITIVE", "u"}},
         {"Bot Layer", "Top Silk", "Top Layer", "Bot Silk"}},
        {"one copper layer: the top",
         {{"1", "BOARD", "SIGNAL", "POSITIVE", "cu"}, {"2", "BOARD", "SOLDER_MASK", "POSITIVE", "m"}},
         {"Top Layer", "Bot Solder"}},
        {"a surface layer between copper and misc copper have no side",
         {{"1", "BOARD", "SIGNAL", "POSITIVE", "a"},
          {"2", "BOARD", "SOLDER_MASK", "POSITIVE", "coverlay"},
          {"3", "MISC", "SIGNAL", "POSITIVE", "notes"},
          {"4", "BOARD", "SIGNAL", "POSITIVE", "b"}},
         {"Top Layer", "coverlay", "notes", "Bot Layer"}},
        {"no copper: nothing has a side",
         {{"1", "BOARD", "SILK_SCREEN", "POSITIVE", "s"}, {"2", "BOARD", "ROUT", "POSITIVE", "r"}}, {"s", "r"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatrixJob job(c.rows);
        ApplyMatrixFunctions(job.rows);
        // Stops here if the lists differ in length, since the loop below indexes both with the
        // same number.
        ASSERT_EQ(c.names.size(), job.rows.size());
        for (std::size_t i = 0; i < job.rows.size(); ++i) EXPECT_EQ(job.NameOf(i), c.names[i]) << i;
    }
}

// Covers what the names do not show: the type, the polarity, the old name and the return value,
// which is true when rows were recognised and false when none was.
TEST(OdbMatrixFunction, KindsPolarityAndOldNames) {
    MatrixJob job({{"1", "BOARD", "SOLDER_MASK", "POSITIVE", "fm"},
                   {"2", "BOARD", "SIGNAL", "POSITIVE", "f"},
                   {"3", "BOARD", "POWER_GROUND", "NEGATIVE", "g"},
                   {"4", "BOARD", "SIGNAL", "POSITIVE", "b"},
                   {"5", "BOARD", "ROUT", "POSITIVE", "r"}});
    // Set before the recognition, to show that an old name already there is not overwritten by the
    // matrix name "f".
    job.rows[1].layer->SetOldName(L"top.gbr");
    EXPECT_TRUE(ApplyMatrixFunctions(job.rows));
    EXPECT_EQ(job.rows[0].layer->GetLayerType(), LAYER_SOLDER_MASK);
    // A POWER_GROUND row gets the same type as a signal row. That it is a negative plane is kept
    // only in the polarity flag checked below.
    EXPECT_EQ(job.rows[2].layer->GetLayerType(), LAYER_SIGNAL);
    EXPECT_EQ(job.rows[2].layer->GetLayerAttr(), LAYER_ATTR_BOARD);
    EXPECT_TRUE(job.rows[2].layer->IsNegtive());
    EXPECT_FALSE(job.rows[3].layer->IsNegtive());
    EXPECT_EQ(job.rows[4].layer->GetLayerType(), LAYER_ROUT);
    // The name the matrix gave stays as the old name, unless it had one.
    EXPECT_EQ(ZrWStringToString(job.rows[0].layer->GetOldName()), "fm");
    EXPECT_EQ(ZrWStringToString(job.rows[1].layer->GetOldName()), "top.gbr");

    MatrixJob misc({{"1", "MISC", "DOCUMENT", "POSITIVE", "doc"}});
    EXPECT_FALSE(ApplyMatrixFunctions(misc.rows));
    // Nothing was recognised in the document row, so no matrix name was put aside and the old name
    // is still empty.
    EXPECT_EQ(ZrWStringToString(misc.rows[0].layer->GetOldName()), "");
}
