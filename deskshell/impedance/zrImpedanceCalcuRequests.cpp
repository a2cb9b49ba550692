// The calculation requests and the reports of the impedance calculator
// hang off these slots, which accept their signals and do nothing more yet.
#include "deskshell/impedance/zrImpedanceCalcu.h"

void zrImpedanceCalcu::pushButtonOSW1Calculation() {}
void zrImpedanceCalcu::pushButtonISW1Calculation() {}
void zrImpedanceCalcu::pushButtonODW1Calculation() {}
void zrImpedanceCalcu::pushButtonODS1Calculation() {}
void zrImpedanceCalcu::pushButtonIDW1Calculation() {}
void zrImpedanceCalcu::pushButtonIDS1Calculation() {}
void zrImpedanceCalcu::pushButtonOCSW1Calculation() {}
void zrImpedanceCalcu::pushButtonOCSD1Calculation() {}
void zrImpedanceCalcu::pushButtonOCDW1Calculation() {}
void zrImpedanceCalcu::pushButtonOCDS1Calculation() {}
void zrImpedanceCalcu::pushButtonOCDD1Calculation() {}
void zrImpedanceCalcu::pushButtonICSW1Calculation() {}
void zrImpedanceCalcu::pushButtonICSD1Calculation() {}
void zrImpedanceCalcu::pushButtonICDW1Calculation() {}
void zrImpedanceCalcu::pushButtonICDS1Calculation() {}
void zrImpedanceCalcu::pushButtonICDD1Calculation() {}
void zrImpedanceCalcu::calculationAllImpedance() {}
void zrImpedanceCalcu::inverseCalculationAllImpedance() {}
void zrImpedanceCalcu::pushButtonZ0Calculation() {}
void zrImpedanceCalcu::onProcessOptUpdata(int, int, int, int) {}
