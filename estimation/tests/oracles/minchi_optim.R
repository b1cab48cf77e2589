# Minimum chi-square difficulties of the fixture data: the easiness values that minimise
#   sum over i < j of (n_ij e_j - n_ji e_i)^2 / (T_ij e_i e_j),  T_ij = n_ij + n_ji,
# found by a general-purpose minimiser (not by the fixed point the program iterates), normalised
# so that the difficulties -ln e_i sum to 0. Then the person parameter of every inner raw score r:
# the root t of r = sum_i e_i t / (1 + e_i t), reported as ln t.
# Run: Rscript minchi_optim.R   (from this folder)
source("fixture_rows.R")
x <- fixture_matrix()
k <- ncol(x)
n <- matrix(0, k, k)
for (i in 1:k) for (j in 1:k) if (i != j) n[i, j] <- sum(x[, i] == 1 & x[, j] == 0)

objective <- function(free) {
  lne <- c(free, -sum(free))
  e <- exp(lne)
  f <- 0
  for (i in 1:(k - 1)) for (j in (i + 1):k) {
    t <- n[i, j] + n[j, i]
    if (t > 0) f <- f + (n[i, j] * e[j] - n[j, i] * e[i])^2 / (t * e[i] * e[j])
  }
  f
}
fit <- optim(rep(0, k - 1), objective, method = "Nelder-Mead",
             control = list(maxit = 20000, reltol = 1e-14))
fit <- optim(fit$par, objective, method = "BFGS", control = list(maxit = 10000, reltol = 1e-16))
lne <- c(fit$par, -sum(fit$par))
sigma <- -lne
e <- exp(lne)
cat("objective", format(fit$value, digits = 17), "\n")
cat("sigma", formatC(sigma, digits = 10, format = "f"), "\n")
ksi <- sapply(1:(k - 1), function(r)
  uniroot(function(l) sum(e * exp(l) / (1 + e * exp(l))) - r, c(-20, 20), tol = 1e-14)$root)
cat("ksi", formatC(ksi, digits = 10, format = "f"), "\n")
