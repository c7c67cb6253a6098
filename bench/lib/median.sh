# Shared by the benchmark scripts: the median of the numbers on standard input, one a line (for
# an even count the lower of the two middle ones). Source it; it defines functions only.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
