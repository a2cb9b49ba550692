#include "programs/service/impedance/FieldSolver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace impedance {

namespace {

// Preconditioner: incomplete Cholesky of the five-point matrix. Moving a
// share of the dropped fill to the diagonal (the modified form) took more
// iterations on these strongly graded grids than the plain form, so the
// share is 0.
constexpr double kMicShare = 0.0;
// Conjugate gradients stop at this residual relative to the right-hand
// side. The energy, and so the capacitance, errs by about its square.
constexpr double kTolerance = 1e-7;
// Each cell's permittivity is the mean of n x n samples, so that a coating
// or a sloped wall that cuts a cell counts by its share of the cell.
constexpr int kSamples = 3;
// The largest grid solved; the rows of the eight structures need 2,000 to
// 15,000 nodes.
constexpr size_t kMaxNodes = 120000;
// Conjugate gradients give up here (the rows converge in a few hundred).
constexpr int kMaxIterations = 5000;

void AppendInterval(double a, double b, double h0, double growth, double hMax, std::vector<double>& out) {
    const double length = b - a;
    if (length <= 2 * h0) {
        const int n = std::max(1, static_cast<int>(std::ceil(length / h0 - 1e-9)));
        for (int k = 1; k <= n; ++k) out.push_back(a + length * k / n);
        return;
    }
    // Steps growing from both ends towards the middle.
    std::vector<double> steps;
    double total = 0, step = h0;
    while (2 * (total + step) <= length) {
        steps.push_back(step);
        total += step;
        step = std::min(step * growth, hMax);
    }
    const double middle = length - 2 * total;
    double scale = 1.0;
    const bool ownMiddle = middle > 0.5 * steps.back();
    if (!ownMiddle) scale = length / (2 * total);
    double x = a;
    for (double s : steps) out.push_back(x += s * scale);
    if (ownMiddle) out.push_back(x += middle);
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) out.push_back(x += *it * scale);
    out.back() = b;
}

}  // namespace

std::vector<double> GradedLines(const std::vector<double>& keys, double h0, double growth, double hMax) {
    std::vector<double> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    // Key lines closer than a third of the finest spacing are one line.
    std::vector<double> merged;
    for (double k : sorted) {
        if (merged.empty() || k - merged.back() > h0 / 3) merged.push_back(k);
    }
    std::vector<double> lines = {merged.front()};
    for (size_t i = 1; i < merged.size(); ++i) AppendInterval(merged[i - 1], merged[i], h0, growth, hMax, lines);
    return lines;
}

FieldSolver::FieldSolver(const CrossSection& section, const FieldOptions& options)
    : m_section(section), m_options(options) {
    BuildGrid();
}

void FieldSolver::BuildGrid() {
    // A trace of no thickness has knife edges, whose r^-1/2 field the grid
    // resolves only slowly: it gets a spacing 16 times finer there.
    const double knife = m_section.Geom().T1 > 0 ? 1.0 : 16.0;
    double h0 = m_section.SmallestFeature() / (m_options.refine * knife);
    std::vector<double> x, y;
    // Extreme ratios of the lengths (a 10 mm trace over 1 um) would ask for
    // a grid beyond any row's need: the finest spacing is then coarsened
    // until the grid holds at most kMaxNodes.
    for (int attempt = 0; attempt < 20; ++attempt, h0 *= 2) {
        x = GradedLines(m_section.KeyX(), h0, m_options.growth, m_section.HalfWidth() / 10);
        y = GradedLines(m_section.KeyY(), h0, m_options.growth, m_section.Top() / 10);
        if (x.size() * y.size() * (m_options.halfDomain ? 1 : 2) <= kMaxNodes) break;
    }
    if (!m_options.halfDomain) {
        std::vector<double> full;
        for (auto it = x.rbegin(); it != x.rend(); ++it) {
            if (*it > 0) full.push_back(-*it);
        }
        full.insert(full.end(), x.begin(), x.end());
        x.swap(full);
    }
    m_lines.x = std::move(x);
    m_lines.y = std::move(y);
    m_nx = static_cast<int>(m_lines.x.size());
    m_ny = static_cast<int>(m_lines.y.size());
}

void FieldSolver::BuildCouplings(bool withDielectric) {
    const auto& X = m_lines.x;
    const auto& Y = m_lines.y;
    // Permittivity of every cell (i, j) between lines i, i+1 and j, j+1.
    std::vector<double> eps(static_cast<size_t>(m_nx - 1) * (m_ny - 1), 1.0);
    if (withDielectric) {
        for (int j = 0; j + 1 < m_ny; ++j) {
            for (int i = 0; i + 1 < m_nx; ++i) {
                double sum = 0;
                for (int a = 0; a < kSamples; ++a) {
                    for (int b = 0; b < kSamples; ++b) {
                        const double px = X[i] + (X[i + 1] - X[i]) * (a + 0.5) / kSamples;
                        const double py = Y[j] + (Y[j + 1] - Y[j]) * (b + 0.5) / kSamples;
                        sum += m_section.Permittivity(px, py, true);
                    }
                }
                eps[static_cast<size_t>(j) * (m_nx - 1) + i] = sum / (kSamples * kSamples);
            }
        }
    }
    auto cell = [&](int i, int j) {
        if (i < 0 || j < 0 || i >= m_nx - 1 || j >= m_ny - 1) return 0.0;
        return eps[static_cast<size_t>(j) * (m_nx - 1) + i];
    };
    auto dy = [&](int j) { return (j < 0 || j >= m_ny - 1) ? 0.0 : Y[j + 1] - Y[j]; };
    auto dx = [&](int i) { return (i < 0 || i >= m_nx - 1) ? 0.0 : X[i + 1] - X[i]; };
    m_ax.assign(static_cast<size_t>(m_nx) * m_ny, 0.0);
    m_ay.assign(static_cast<size_t>(m_nx) * m_ny, 0.0);
    for (int j = 0; j < m_ny; ++j) {
        for (int i = 0; i < m_nx; ++i) {
            const size_t k = static_cast<size_t>(j) * m_nx + i;
            if (i + 1 < m_nx) m_ax[k] = (cell(i, j - 1) * dy(j - 1) + cell(i, j) * dy(j)) / (2 * dx(i));
            if (j + 1 < m_ny) m_ay[k] = (cell(i - 1, j) * dx(i - 1) + cell(i, j) * dx(i)) / (2 * dy(j));
        }
    }
}

void FieldSolver::MarkFixed(Excitation e) {
    const size_t n = static_cast<size_t>(m_nx) * m_ny;
    m_fixed.assign(n, 0);
    m_owner.assign(n, 0);
    m_phi.assign(n, 0.0);
    const double tol = 1e-9 * m_section.HalfWidth();
    const bool pair = IsDifferential(m_section.Geom().structure);
    for (int j = 0; j < m_ny; ++j) {
        for (int i = 0; i < m_nx; ++i) {
            const size_t k = static_cast<size_t>(j) * m_nx + i;
            const double x = m_lines.x[i], y = m_lines.y[j];
            const bool plane = j == 0 || (j == m_ny - 1 && m_section.HasUpperPlane());
            const bool wall = m_options.groundedBox &&
                              (j == m_ny - 1 || i == m_nx - 1 || (!m_options.halfDomain && i == 0));
            const bool axis = m_options.halfDomain && i == 0 && e == Excitation::Odd;
            if (plane || axis || wall) {
                m_fixed[k] = 1;
            } else if (m_section.Signal().Contains(std::fabs(x), y, tol)) {
                m_fixed[k] = 1;
                const bool left = pair && x < 0;
                m_owner[k] = left ? -1 : 1;
                m_phi[k] = (left && e == Excitation::Odd) ? -1.0 : 1.0;
            } else if (m_section.HasGround() && m_section.Ground().Contains(std::fabs(x), y, tol)) {
                m_fixed[k] = 1;
            }
        }
    }
}

double FieldSolver::SolveAndEnergy() {
    const int nx = m_nx;
    const size_t n = static_cast<size_t>(m_nx) * m_ny;
    // The couplings of every free node to its free neighbours (those to
    // fixed nodes go into the right-hand side), its diagonal and the
    // preconditioner's pivots; fixed nodes have all of them 0.
    std::vector<double> west(n, 0.0), east(n, 0.0), south(n, 0.0), north(n, 0.0);
    // The node arrays are padded by one row at either end, so that the
    // loops below read neighbours without tests (their couplings are 0).
    const size_t pad = static_cast<size_t>(nx);
    std::vector<double> diag(n, 0.0), b(n, 0.0), pivots(n + 2 * pad, 0.0);
    double* p = pivots.data() + pad;
    for (size_t k = 0; k < n; ++k) {
        if (m_fixed[k]) continue;
        const int i = static_cast<int>(k % nx);
        const int j = static_cast<int>(k / nx);
        auto add = [&](double a, size_t other, std::vector<double>& side) {
            diag[k] += a;
            if (m_fixed[other]) b[k] += a * m_phi[other];
            else side[k] = a;
        };
        if (i + 1 < nx) add(m_ax[k], k + 1, east);
        if (i > 0) add(m_ax[k - 1], k - 1, west);
        if (j + 1 < m_ny) add(m_ay[k], k + nx, north);
        if (j > 0) add(m_ay[k - nx], k - nx, south);
    }
    for (size_t k = 0; k < n; ++k) {
        if (m_fixed[k]) continue;
        double e = diag[k];
        if (west[k] != 0) e -= std::pow(west[k] * p[k - 1], 2) + kMicShare * west[k] * north[k - 1] * p[k - 1] * p[k - 1];
        if (south[k] != 0)
            e -= std::pow(south[k] * p[k - nx], 2) + kMicShare * south[k] * east[k - nx] * p[k - nx] * p[k - nx];
        if (e < 0.25 * diag[k]) e = diag[k];
        p[k] = 1.0 / std::sqrt(e);
    }
    // Signed node numbers here: the neighbours of the first row lie before
    // the node arrays' starts, in their padding.
    const std::ptrdiff_t nodes = static_cast<std::ptrdiff_t>(n);
    // out = A u; gives u . out, summed in node order as dot() sums.
    auto multiply = [&](const std::vector<double>& u, std::vector<double>& out) {
        const double* v = u.data() + pad;
        double* o = out.data() + pad;
        double s = 0;
        for (std::ptrdiff_t k = 0; k < nodes; ++k) {
            o[k] = diag[k] * v[k] - west[k] * v[k - 1] - east[k] * v[k + 1] - south[k] * v[k - nx] - north[k] * v[k + nx];
            s += v[k] * o[k];
        }
        return s;
    };
    // The forward sweep's factors of the neighbours before a node, the
    // products it formed at every pass (the same values: the product of
    // three is formed left to right).
    std::vector<double> westPivot(n, 0.0), southPivot(n, 0.0);
    for (std::ptrdiff_t k = 0; k < nodes; ++k) {
        westPivot[k] = west[k] * p[k - 1];
        southPivot[k] = south[k] * p[k - nx];
    }
    std::vector<double> q(n + 2 * pad, 0.0);
    auto precondition = [&](const std::vector<double>& r, std::vector<double>& z) {
        double* qq = q.data() + pad;
        const double* rr = r.data() + pad;
        double* zz = z.data() + pad;
        for (std::ptrdiff_t k = 0; k < nodes; ++k)
            qq[k] = (rr[k] + westPivot[k] * qq[k - 1] + southPivot[k] * qq[k - nx]) * p[k];
        for (std::ptrdiff_t k = nodes; k-- > 0;)
            zz[k] = (qq[k] + (east[k] * zz[k + 1] + north[k] * zz[k + nx]) * p[k]) * p[k];
    };
    auto dot = [&](const std::vector<double>& a, const std::vector<double>& c) {
        double s = 0;
        for (size_t k = pad; k < n + pad; ++k) s += a[k] * c[k];
        return s;
    };
    std::vector<double> u(n + 2 * pad, 0.0), r(n + 2 * pad, 0.0), z(n + 2 * pad, 0.0), dir(n + 2 * pad, 0.0),
        Ad(n + 2 * pad, 0.0);
    std::copy(b.begin(), b.end(), r.begin() + pad);
    precondition(r, z);
    dir = z;
    double rz = dot(r, z);
    double rr = dot(r, r);
    const double limit = kTolerance * kTolerance * std::max(rr, 1e-300);
    m_iterations = 0;
    for (; m_iterations < kMaxIterations && rr > limit; ++m_iterations) {
        const double alpha = rz / multiply(dir, Ad);
        // The step, and the new residual's square summed as dot() sums it.
        rr = 0;
        for (size_t k = pad; k < n + pad; ++k) {
            u[k] += alpha * dir[k];
            r[k] -= alpha * Ad[k];
            rr += r[k] * r[k];
        }
        precondition(r, z);
        const double rzNew = dot(r, z);
        const double beta = rzNew / rz;
        rz = rzNew;
        for (size_t k = pad; k < n + pad; ++k) dir[k] = z[k] + beta * dir[k];
    }
    for (size_t k = 0; k < n; ++k) {
        if (!m_fixed[k]) m_phi[k] = u[k + pad];
    }
    // Energy: sum of coupling x (potential difference)^2 over the edges.
    double energy = 0;
    for (size_t k = 0; k < n; ++k) {
        if (static_cast<int>(k % nx) + 1 < nx) energy += m_ax[k] * std::pow(m_phi[k + 1] - m_phi[k], 2);
        if (k + nx < n) energy += m_ay[k] * std::pow(m_phi[k + nx] - m_phi[k], 2);
    }
    return energy;
}

void FieldSolver::Charges() {
    m_chargeRight = m_chargeLeft = 0;
    const int nx = m_nx;
    const size_t n = static_cast<size_t>(m_nx) * m_ny;
    for (size_t k = 0; k < n; ++k) {
        if (!m_owner[k]) continue;
        const int i = static_cast<int>(k % nx);
        double q = 0;
        if (i + 1 < nx) q += m_ax[k] * (m_phi[k] - m_phi[k + 1]);
        if (i > 0) q += m_ax[k - 1] * (m_phi[k] - m_phi[k - 1]);
        if (k + nx < n) q += m_ay[k] * (m_phi[k] - m_phi[k + nx]);
        if (k >= static_cast<size_t>(nx)) q += m_ay[k - nx] * (m_phi[k] - m_phi[k - nx]);
        (m_owner[k] > 0 ? m_chargeRight : m_chargeLeft) += q;
    }
}

double FieldSolver::Capacitance(Excitation e, bool withDielectric) {
    BuildCouplings(withDielectric);
    MarkFixed(e);
    // sum a (dphi)^2 is twice the stored energy, C V^2 for one line at 1 V
    // and 2 C for a pair at +-1 V; the half domain holds half of it.
    const double twiceEnergy = SolveAndEnergy() * (m_options.halfDomain ? 2.0 : 1.0);
    if (!m_options.halfDomain) Charges();
    return e == Excitation::Single ? twiceEnergy : twiceEnergy / 2;
}

}  // namespace impedance
