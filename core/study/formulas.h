#pragma once

namespace banyan::load {

// The throughput of the unbuffered banyan network of k x k elements under
// uniform traffic (Patel): q_0 = p, q_s = 1 - (1 - q_{s-1}/k)^k, throughput
// q_n.
double PatelThroughput(int stages, double load, int radix = 2);
// An unbuffered N x N crossbar, N = k^n, under uniform traffic:
// 1 - (1 - p/N)^N.
double CrossbarThroughput(int stages, double load, int radix = 2);

}  // namespace banyan::load
