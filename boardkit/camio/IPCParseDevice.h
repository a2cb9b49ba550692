#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "boardkit/model/ZrFontParse.h"
#include "boardkit/shapes/BoundBox.h"
#include "geometry/AcGePoint2d.h"
#include "geometry/AcGeVector2d.h"

class ZrGeoShape;
class ZrLayerref;
class ZrStep;

// The mark of the visible netlist layers (see ZrDerivedLayer.h).
inline constexpr char kIpcDataLayerMark[] = "bool_layer_ipcData";

// One IPC-D-356 test-point record.
struct IPC_POINT_INFORMATION_EX {
    std::int32_t recordDigit1 = 0;
    // Second digit of the record code: 1 through-hole point, 2 surface-mount
    // point.
    std::int32_t recordKind = 6;
    std::string netName;
    std::string refDes;  // "VIA" for a via
    std::string pin;
    bool midPoint = false;
    bool hasAccess = false;
    std::int32_t accessSide = -1;  // 0 both sides, 1 top, other values bottom
    AcGePoint2d point;
    bool plated = false;
    bool plated2 = false;
    bool drilled = false;
    double holeDiameter = 0.0;
    bool hasSizeX = false;
    double sizeX = 0.0;
    bool hasSizeY = false;
    double sizeY = 0.0;
    bool hasRotation = false;
    double rotation = 0.0;
    bool hasSolderMask = false;
    std::int32_t solderMask = 0;
    bool hasLayerSpan = false;
    std::int32_t startLayer = -1;
    std::int32_t endLayer = -1;
    ZrLayerref* drillLayer = nullptr;  // the layer in step matched; not owned
    ZrGeoShape* shape = nullptr;       // the board shape matched; not owned
    std::string recordText;
};

// The IPC-D-356 netlist of one step: its path, its test-point records, their
// matches on the board and the netlist layer built from them (one entity per
// record, carrying "ptr_entity_ipc" = the record's index). Made only for
// paths whose extension is a netlist's (".ipc", ".d356" or ".356") in any
// letter case. Devices are not
// copied: a copy would share the owned layers.
//
// A record's matched layer and shape point into the step's layers, whose
// shapes net extraction rebuilds. Every access through GetIPCDataBy and
// GetIPCDataLayerref therefore checks first that the board is unchanged
// since the match (board nets current, same layers in step) and matches
// again otherwise, so a copied record never carries a released shape.
class IPCParseDevice {
public:
    // The gap of the board nets the netlist is matched against.
    static constexpr double kNetGap = 2.54e-4;

    // A new device for the step, or null unless the path's extension (from
    // its last ".") is ".ipc", ".d356" or ".356" in any letter case. The device has its own
    // stroke-font reader over the program folder's fonts/ with the
    // "standard" font loaded; the job's reader is left as it is.
    static IPCParseDevice* Create(ZrStep* step, const std::string& path);
    // A device over test records the job itself carries (an ODB++ job's
    // netlist), named `origin` (where they were read; any text): it reads
    // those records where another reads its file, whatever the name.
    static IPCParseDevice* CreateFromRecords(ZrStep* step, const std::string& origin,
                                             std::vector<IPC_POINT_INFORMATION_EX> records);
    // Destroys the device; a null device is ignored.
    static void Release(IPCParseDevice* device);
    void Release();
    virtual ~IPCParseDevice();

    IPCParseDevice(const IPCParseDevice&) = delete;
    IPCParseDevice& operator=(const IPCParseDevice&) = delete;

    std::string GetIPCFilePath() const { return m_path; }
    ZrStep* GetStep() const { return m_pStep; }
    ZrFontParse* GetFontParse() { return &m_font; }

    // While the flag is clear, the next request for the netlist layer reads
    // and matches the file again.
    bool GetIsParse() const { return m_bParsed; }
    void setIsParse(bool parsed) { m_bParsed = parsed; }

    // Reads the test records (3xx lines up to "999") into the records, in
    // file order, lengths in millimetres; the matches are left empty. -1,
    // with the records untouched, when the file cannot be read; 0 otherwise.
    int ParseIPCFile();
    // The test records as read, without matches, the device left as it is:
    // the given records, or those the file holds (none when it cannot be
    // read).
    std::vector<IPC_POINT_INFORMATION_EX> ReadRecords() const;
    // Whether the records are the job's own (CreateFromRecords).
    bool HoldsJobRecords() const { return m_bGiven; }
    // Copies the record of that 0-based number; false, with out untouched,
    // when the number is negative or not below the record count. The
    // matches are checked against the board first (see above).
    bool GetIPCDataBy(int index, IPC_POINT_INFORMATION_EX& out);
    int GetRecordCount() const { return static_cast<int>(m_records.size()); }
    // Records that no board feature matched in the last match.
    std::size_t GetUnmatchedCount() const { return m_unmatched.size(); }

    // Reads the file and fits it onto the step's board: scale repair, the
    // match of every record, the offset search when too many stay unmatched,
    // then the netlist layer. 0 when the netlist fits the board; -1 when the
    // file cannot be read or the netlist does not fit, and then the device
    // holds no netlist layer and no record keeps a match.
    int NetIPCParse();
    // The factor the last match applied to the netlist's lengths: 1, 10 or
    // 100.
    int GetAppliedMultiple() const { return m_multiple; }

    // The netlist layer. While the device is parsed and the board unchanged
    // it is the layer held; otherwise the step's board nets are extracted and
    // the netlist read and matched again: null (and unparsed) when that
    // fails. The device owns the layer; a later match replaces it.
    ZrLayerref* GetIPCDataLayerref();
    // Counts the replacements of the netlist layer, so that holders of data
    // taken from it can tell it changed even when a new layer happens to
    // reuse a released one's address.
    std::uint64_t GetLayerGeneration() const { return m_nLayerGeneration; }
    // Adds a visible copy of the netlist layer, a layer named "IPC Data", to
    // the job and the step, replacing an "IPC Data" layer added before (a
    // layer of that name that no netlist made stays, and the copy takes a
    // free name, see ZrDerivedLayer.h); 0.
    // Nothing is added while the netlist does not fit the board.
    int ShowLayer();

protected:
    IPCParseDevice(ZrStep* step, const std::string& path);

private:
    void StatisticalData();
    void UpdateLayerVec();
    void GetMultiple();
    void AnalyzeIPCData();
    std::vector<ZrLayerref*> GetSearchingLayers(const IPC_POINT_INFORMATION_EX& record) const;
    std::vector<ZrLayerref*> GetSearchingDrillLayers() const;
    AcGeVector2d GetOffSetVector();
    AcGeVector2d GetOffSetVector(const std::vector<AcGePoint2d>& pads, const std::vector<AcGePoint2d>& points) const;
    // A new netlist layer over the records, without a layer, holding its own
    // symbols.
    ZrLayerref* CreateIPCLrf() const;
    bool MatchAccepted() const;
    // Clears every record's match and drops the netlist layer.
    void DropMatches();
    void ReplaceLayer(ZrLayerref* layer);
    // The records' matches may point at shapes that no longer exist.
    bool BoardChanged() const;

    std::string m_path;
    ZrStep* m_pStep = nullptr;  // not owned
    bool m_bGiven = false;
    std::vector<IPC_POINT_INFORMATION_EX> m_given;
    bool m_bParsed = false;
    std::vector<IPC_POINT_INFORMATION_EX> m_records;
    std::map<std::int32_t, std::vector<AcGePoint2d>> m_netPoints;
    std::map<std::int32_t, BoundBox> m_netBoxes;
    BoundBox m_netBox;
    std::map<std::int32_t, std::vector<AcGePoint2d>> m_padPoints;
    std::map<std::int32_t, BoundBox> m_padBoxes;
    BoundBox m_padBox;
    std::vector<ZrLayerref*> m_topLayers;
    std::vector<ZrLayerref*> m_bottomLayers;
    std::vector<ZrLayerref*> m_drillLayers;
    std::vector<std::size_t> m_unmatched;  // record indexes
    int m_multiple = 1;
    // The step's layers when the records were matched.
    std::vector<ZrLayerref*> m_matchedLayers;
    ZrLayerref* m_pLayerref = nullptr;  // owned
    // The layer the last match replaced, kept until the next replacement so
    // that a caller still holding it while the device matches again does not
    // read released memory; owned.
    ZrLayerref* m_pRetired = nullptr;
    std::uint64_t m_nLayerGeneration = 0;
    ZrFontParse m_font;
};
