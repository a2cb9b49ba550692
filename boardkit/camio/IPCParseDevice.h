#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/AcGePoint2d.h"

class ZrGeoShape;
class ZrLayerref;
class ZrStep;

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
    ZrLayerref* drillLayer = nullptr;  // the drill layer in step matched; not owned
    ZrGeoShape* shape = nullptr;       // the board shape matched; not owned
    std::string recordText;
};

// The IPC-D-356 netlist of one step: its path, its test-point records and
// the layer in step of netlist points built from them. Made only for paths
// whose extension is ".ipc" in any letter case. Devices are not copied: a
// copy would share the owned layer in step.
class IPCParseDevice {
public:
    // A new device for the step, or null unless the path's extension (from
    // its last ".") is ".ipc" in any letter case. The device also makes the
    // program folder's fonts/ the job's font folder and loads the "standard"
    // font there unless it is loaded.
    static IPCParseDevice* Create(ZrStep* step, const std::string& path);
    // Destroys the device; a null device is ignored.
    static void Release(IPCParseDevice* device);
    void Release();
    virtual ~IPCParseDevice();

    IPCParseDevice(const IPCParseDevice&) = delete;
    IPCParseDevice& operator=(const IPCParseDevice&) = delete;

    std::string GetIPCFilePath() const { return m_path; }
    ZrStep* GetStep() const { return m_pStep; }

    // While the flag is clear, the next request for the netlist layer reads
    // and matches the file again.
    bool GetIsParse() const { return m_bParsed; }
    void setIsParse(bool parsed) { m_bParsed = parsed; }

    // Copies the record of that 0-based number; false when the number is
    // negative or not below the record count.
    bool GetIPCDataBy(int index, IPC_POINT_INFORMATION_EX& out) const;
    int GetRecordCount() const { return static_cast<int>(m_records.size()); }

    // The layer in step of netlist points. Until the netlist reader has
    // matched the file to the board the device holds none and this is null.
    ZrLayerref* GetIPCDataLayerref();
    // Adds the netlist as a visible layer of the step; 0. Nothing is added
    // while the device holds no layer of netlist points.
    int ShowLayer();

protected:
    IPCParseDevice(ZrStep* step, const std::string& path);

private:
    std::string m_path;
    ZrStep* m_pStep = nullptr;  // not owned
    bool m_bParsed = false;
    std::vector<IPC_POINT_INFORMATION_EX> m_records;
    ZrLayerref* m_pLayerref = nullptr;  // owned
};
