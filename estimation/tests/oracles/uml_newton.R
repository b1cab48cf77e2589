# Joint (unconditional) maximum-likelihood estimates of the fixture data, by Newton-Raphson on the
# likelihood equations (not the fixed-point steps the program iterates):
#   person equation of score r: r = sum_i P(r, i)
#   item equation of item i:   s_i = sum_r n_r P(r, i),   P(r, i) = 1 / (1 + exp(sigma_i - ksi_r)),
# over the inner scores r = 1..k-1, with the difficulties summing to 0.
# Run: Rscript uml_newton.R   (from this folder)
source("fixture_rows.R")
x <- fixture_matrix()
k <- ncol(x)
score <- rowSums(x)
inner <- score > 0 & score < k
s <- colSums(x[inner, , drop = FALSE])
nr <- sapply(1:(k - 1), function(r) sum(score == r))

residuals <- function(theta) {
  sigma <- c(theta[1:(k - 1)], -sum(theta[1:(k - 1)]))
  ksi <- theta[k:(2 * k - 2)]
  P <- 1 / (1 + exp(outer(-ksi, sigma, "+")))   # [r, i]
  c(colSums(nr * P)[1:(k - 1)] - s[1:(k - 1)], rowSums(P) - (1:(k - 1)))
}
jacobian <- function(theta, h = 1e-7) {
  m <- length(theta)
  J <- matrix(0, m, m)
  for (a in 1:m) {
    d <- rep(0, m); d[a] <- h
    J[, a] <- (residuals(theta + d) - residuals(theta - d)) / (2 * h)
  }
  J
}
theta <- rep(0, 2 * k - 2)
for (it in 1:100) {
  step <- solve(jacobian(theta), residuals(theta))
  theta <- theta - step
  if (max(abs(step)) < 1e-14) break
}
sigma <- c(theta[1:(k - 1)], -sum(theta[1:(k - 1)]))
ksi <- theta[k:(2 * k - 2)]
# Joint log-likelihood of the observations with an inner score at the solution.
eta <- outer(ksi[score[inner]], sigma, "-")
logl <- sum(x[inner, ] * eta - log(1 + exp(eta)))
cat("max residual", format(max(abs(residuals(theta))), digits = 3), "\n")
cat("sigma", sprintf("%.15f", sigma), "\n")
cat("ksi", sprintf("%.15f", ksi), "\n")
cat("logL", sprintf("%.12f", logl), "\n")
