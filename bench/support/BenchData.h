#pragma once

// Generated account sets for the benchmarks.
