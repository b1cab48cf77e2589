# Time of psychotools' raschmodel and eRm's RM on the benchmark data set of bench/cml_bench.cpp
# (5000 observations, 50 items), for comparison with that benchmark.
# Run from the repository root:
#   python3 estimation/tests/oracles/cml_data.py /tmp/kv_cml
#   Rscript estimation/tests/oracles/cml_timing.R /tmp/kv_cml
suppressMessages({library(psychotools); library(eRm)})
args <- commandArgs(trailingOnly = TRUE)
folder <- if (length(args) > 0) args[1] else "/tmp/kv_cml"
X <- as.matrix(read.csv(file.path(folder, "bench50.csv"), header = FALSE))
best <- function(f, times = 3) min(sapply(seq_len(times), function(i) system.time(f())[["elapsed"]]))
cat("raschmodel:", best(function() raschmodel(X)), "s\n")
cat("raschmodel + personpar:", best(function() personpar(raschmodel(X))), "s\n")
cat("RM:", best(function() RM(X), 2), "s\n")
