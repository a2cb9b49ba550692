#pragma once

// What the impedance calculator asks the service to compute: the thirteen
// geometry and material values of a row's record (lengths in millimetres,
// dielectric constants plain), then the target impedance in ohms, the
// structure code (sent as the calculation type) and the inverse target
// (which value an inverse calculation solves for, 0 for none).
struct ImpedanceCalcParameters {
    double H1 = 0;
    double Er1 = 0;
    double H2 = 0;
    double Er2 = 0;
    double C1 = 0;
    double C2 = 0;
    double C3 = 0;
    double CEr = 0;
    double W1 = 0;
    double W2 = 0;
    double T1 = 0;
    double D1 = 0;
    double S1 = 0;
    double target = 0;
    int structureCode = 0;
    int inverseTarget = 0;
};
