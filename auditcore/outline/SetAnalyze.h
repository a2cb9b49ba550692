#pragma once

#include <string>

class ZrStep;

// The order audit's set (panel) check: the ordered set size against the
// step's profile box, the repeated boards against the profile, and on request
// whether a V-cut layer is missing. Findings are appended to `comment`, each
// ending with ";\r\n".
class SetAnalyze {
public:
    static SetAnalyze* Create() { return new SetAnalyze(); }
    void Release() { delete this; }

    void StartAnalyze();
    void VCutCheck();

    ZrStep* step = nullptr;
    double orderSetLength = 0.0;
    double orderSetHeight = 0.0;
    std::string processEdge;
    std::string setType;
    double sizeError = 0.0;
    std::string comment;
    double pcsWidth = 0.0;
    double pcsHeight = 0.0;
    double setWidth = 0.0;
    double setHeight = 0.0;
};
