#pragma once

// What the impedance calculator asks the service to compute: lengths in
// millimetres, dielectric constants plain, the target impedance in ohms,
// then the model number (sent as the calculation type) and the inverse mode
// (which value an inverse calculation solves for).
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
    double Impedance = 0;
    int CalcType = 0;
    int InverseMode = 0;
};
