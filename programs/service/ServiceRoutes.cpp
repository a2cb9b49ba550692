/*
 * Looks up dispatch handlers by name; an exception from a handler passes through to the caller.
 */
#include "programs/service/ServiceRoutes.h"

bool ServiceRoutes::CallDispatch(const std::string& method, const std::string& argument, std::string& answer) const {
    const auto found = m_dispatch.find(method);
    // Tested first, so answer stays as it was for an unknown method.
    if (found == m_dispatch.end()) return false;
    answer = found->second(argument);
    return true;
}

std::vector<std::string> ServiceRoutes::DispatchMethods() const {
    std::vector<std::string> names;
    for (const auto& entry : m_dispatch) names.push_back(entry.first);
    return names;
}
