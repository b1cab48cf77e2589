# CML item difficulties of the data set that the job in ../data/two_replications.job leaves in its
# autosave set (the second replication, written by "sav=all"). Run with the .dat file as argument:
#   Rscript job_replication_cml.R autosave/rm240305140709.dat
# The file: a header line of names, then one line per case; values separated by blanks; the
# items are the columns rm01 to rm10.
library(eRm)
args <- commandArgs(trailingOnly = TRUE)
d <- read.table(args[1], header = TRUE)
X <- as.matrix(d[, sprintf("rm%02d", 1:10)])
fit <- RM(X, sum0 = TRUE)
# eRm's parameters are easiness; the difficulties are their negatives, summing to zero.
sigma <- -fit$betapar
cat(sprintf("%.10f", sigma), sep = "\n")
cat(sprintf("loglik %.10f\n", fit$loglik))
