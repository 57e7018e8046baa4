#pragma once

// Network service providers.
struct NetState {};
