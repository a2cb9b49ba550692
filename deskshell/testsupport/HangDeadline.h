#pragma once

namespace eventwaits {

// The deadline of a test's wait for what it checks: one that only a hang
// reaches, on a loaded machine under the sanitizers too.
inline constexpr int kHangMs = 60000;

}  // namespace eventwaits
