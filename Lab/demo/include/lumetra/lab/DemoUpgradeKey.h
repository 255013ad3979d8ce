// The demo lab program's package signing key. Its private half is public here on purpose:
// it signs nothing but the lab's harmless stand-in package, and the desktop program never
// trusts it by itself: only when a developer names it (ORBISEND_UPDATE_TRUSTED_KEYS).
#pragma once

namespace lumetra::lab {

inline constexpr const char* kDemoUpgradeKeySeed =
    "6c756d657472612d6c61622d64656d6f2d7570677261646520736565642d3031";
inline constexpr const char* kDemoUpgradePublicKey =
    "6d3f9bd7a7da7200b3be79e6ae54ee99e5c04b4d8c8845207cd37706a0120e42";

} // namespace lumetra::lab
