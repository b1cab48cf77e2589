# Latent class runs against flexmix. Writes ../data/lca_three.dat (600 cases of 6 items drawn
# from three classes; header line of names, blank-separated values) and prints the log-likelihood
# of the best of many flexmix (FLXMCmvbinary) starts for 1, 2 and 3 classes, and the closed form
# of one class, that run_ctt_lca_test.cpp holds.
#   Rscript lca_run.R
suppressMessages(library(flexmix))
set.seed(20261214)
n <- 600
sizes <- c(0.45, 0.35, 0.2)
probs <- rbind(c(0.9, 0.85, 0.8, 0.85, 0.75, 0.9), c(0.15, 0.2, 0.1, 0.25, 0.2, 0.1),
               c(0.85, 0.9, 0.15, 0.1, 0.8, 0.2))
cls <- sample(1:3, n, replace = TRUE, prob = sizes)
X <- t(sapply(cls, function(g) as.integer(runif(6) < probs[g, ])))
colnames(X) <- paste0("i", 1:6)
writeLines(c(paste(colnames(X), collapse = " "), apply(X, 1, paste, collapse = " ")), "../data/lca_three.dat")

key <- apply(X, 1, paste, collapse = "")
pats <- unique(key)
freq <- as.integer(table(factor(key, levels = pats)))
Y <- do.call(rbind, lapply(strsplit(pats, ""), as.integer))
for (G in 1:3) {
  best <- -Inf
  for (r in 1:60) {
    set.seed(5000 + r)
    fit <- try(flexmix(Y ~ 1, k = G, model = FLXMCmvbinary(), weights = freq,
                       control = list(tolerance = 1e-13, iter.max = 20000, minprior = 0)), silent = TRUE)
    if (inherits(fit, "try-error") || fit@k != G) next
    best <- max(best, as.numeric(logLik(fit)))
  }
  cat(sprintf("G = %d  flexmix best logLik %.12f\n", G, best))
}
p <- colMeans(X)
cat(sprintf("G = 1  closed form       %.12f\n", sum(colSums(X) * log(p) + colSums(1 - X) * log(1 - p))))
