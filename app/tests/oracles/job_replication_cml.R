# CML item difficulties of the data set that the job in ../data/two_replications.job leaves in its
# autosave set (the second replication, written by "sav=all"). Run with the .dat file as argument:
#   Rscript job_replication_cml.R autosave/rm240305140709.dat
# The file: a header line of names, then one line per case; values separated by blanks; the
# items are the columns rm01 to rm10. Two independent fits: eRm with its defaults and
# psychotools with a tight tolerance; the test compares with the second.
library(eRm)
library(psychotools)
args <- commandArgs(trailingOnly = TRUE)
d <- read.table(args[1], header = TRUE)
X <- as.matrix(d[, sprintf("rm%02d", 1:10)])
# eRm's parameters are easiness; the difficulties are their negatives, summing to zero.
e <- -RM(X, sum0 = TRUE)$betapar
p <- itempar(raschmodel(X, reltol = 1e-14), ref = 1:10)
cat("eRm        ", sprintf("%.10f", e), "\n")
cat("psychotools", sprintf("%.10f", p), "\n")
cat(sprintf("loglik %.10f\n", logLik(raschmodel(X, reltol = 1e-14))))
