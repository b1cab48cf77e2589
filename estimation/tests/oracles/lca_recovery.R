# Figures of the latent class recovery tables (lca_recovery_test.cpp): Minkowski distances by
# dist(), profile correlations by cor(), the crosstab by table(); the divergence by its sum.
# Run: Rscript lca_recovery.R
tru <- rbind(c(0.9, 0.8, 0.7, 0.6), c(0.1, 0.2, 0.3, 0.0), c(0.5, 0.9, 0.1, 0.5))
est <- rbind(c(0.85, 0.75, 0.72, 0.55), c(0.15, 0.25, 0.2, 0.1))
null <- rep(0.5, 4)
kld <- function(x, y) if (any(x * y <= 0)) NA else sum(x * log(x / y))
f <- function(x) formatC(x, format = "f", digits = 4, width = 10)
for (e in 1:2) {
  for (r in 1:4) cat(sprintf("est %d mink %d: null %s true %s\n", e, r, f(as.numeric(dist(rbind(null, est[e, ]), "minkowski", p = r))),
                             paste(f(sapply(1:3, function(t) as.numeric(dist(rbind(tru[t, ], est[e, ]), "minkowski", p = r)))), collapse = "")))
  cat(sprintf("est %d K-L-D:  null %s true %s\n", e, f(kld(null, est[e, ])), paste(f(sapply(1:3, function(t) kld(tru[t, ], est[e, ]))), collapse = "")))
  cat(sprintf("est %d corr:   true %s\n", e, paste(f(sapply(1:3, function(t) cor(tru[t, ], est[e, ]))), collapse = "")))
}
for (r in 1:4) cat(sprintf("null mink %d: true %s\n", r, paste(f(sapply(1:3, function(t) as.numeric(dist(rbind(null, tru[t, ]), "minkowski", p = r)))), collapse = "")))
cat(sprintf("null K-L-D:  true %s\n", paste(f(sapply(1:3, function(t) kld(null, tru[t, ]))), collapse = "")))
# Two against two, in the true order and permuted: the overall correlation of the stacked profiles.
two <- tru[1:2, ]
cat(sprintf("overall, same order: %s\n", f(cor(as.vector(t(two)), as.vector(t(est))))))
cat(sprintf("overall, permuted:   %s\n", f(cor(as.vector(t(two)), as.vector(t(est[2:1, ]))))))
pred <- c(1, 1, 2, 2, 1, 2, 1, 2, 2, 1)
true <- c(1, 1, 2, 2, 3, 3, 1, 2, 1, 3)
tab <- table(pred, true)
print(tab)
print(round(100 * prop.table(tab, 1), 2))
print(round(100 * prop.table(tab, 2), 2))
print(round(100 * colSums(tab) / sum(tab), 2))
