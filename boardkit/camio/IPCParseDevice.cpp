#include "boardkit/camio/IPCParseDevice.h"

#include "boardkit/model/ZrJob.h"
#include "boardkit/model/ZrLayerref.h"
#include "boardkit/model/ZrPathUtil.h"
#include "boardkit/model/ZrStep.h"
#include "boardkit/model/ZrStringUtil.h"

namespace {

bool HasIpcExtension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext == ".ipc";
}

}  // namespace

IPCParseDevice* IPCParseDevice::Create(ZrStep* step, const std::string& path) {
    if (!HasIpcExtension(path)) return nullptr;
    return new IPCParseDevice(step, path);
}

IPCParseDevice::IPCParseDevice(ZrStep* step, const std::string& path) : m_path(path), m_pStep(step) {
    ZrJob* job = step ? dynamic_cast<ZrJob*>(step->GetParent()) : nullptr;
    if (!job) return;
    ZrFontParse* font = job->GetFontParse();
    font->SetFontDir(ZrWStringToUTF8(GetModuleDirW()) + "fonts/");
    font->SetFontName("standard");
}

IPCParseDevice::~IPCParseDevice() {
    if (m_pLayerref) m_pLayerref->Release();
}

void IPCParseDevice::Release(IPCParseDevice* device) {
    if (device) device->Release();
}

void IPCParseDevice::Release() {
    delete this;
}

bool IPCParseDevice::GetIPCDataBy(int index, IPC_POINT_INFORMATION_EX& out) const {
    if (index < 0 || index >= static_cast<int>(m_records.size())) return false;
    out = m_records[static_cast<std::size_t>(index)];
    return true;
}

ZrLayerref* IPCParseDevice::GetIPCDataLayerref() {
    return m_bParsed ? m_pLayerref : nullptr;
}

int IPCParseDevice::ShowLayer() {
    return 0;
}
