# Expected values of the model-fit block and the model tests of a run (run_modeltests_test.cpp):
#   Rscript run_modeltests.R
# The data come from the program's generator (seed := seed * 134775813 + 1 mod 2^32, uniform =
# seed / 2^32): per row one uniform for the ability, then one per item. The groups are built by
# the program's rules (its median is the first score whose cumulated share of all observations
# exceeds one half; observations at the median go to the lower group) and handed to eRm.
suppressPackageStartupMessages({ library(eRm); library(psychotools) })

seed <- 0
next_uniform <- function() {
  a <- 134775813
  lo <- a %% 65536; hi <- a %/% 65536
  seed <<- (seed * lo + ((seed * hi) %% 65536) * 65536 + 1) %% 2^32
  seed / 2^32
}
# Rows of k items; the criterion of row v is (v mod 3) + 1, and rows with criterion 3 answer item
# 1 as if it were `dif` harder.
simulate <- function(s, n, b, lowest, highest, dif) {
  seed <<- s
  X <- matrix(0L, n, length(b)); crit <- (seq_len(n) %% 3) + 1
  for (v in seq_len(n)) {
    theta <- lowest + (highest - lowest) * next_uniform()
    for (i in seq_along(b)) {
      bi <- b[i] + if (i == 1 && crit[v] == 3) dif else 0
      X[v, i] <- as.integer(next_uniform() < 1 / (1 + exp(bi - theta)))
    }
  }
  list(X = X, crit = crit)
}
rasch <- function(X) raschmodel(X, reltol = 1e-15, maxit = 1000L)
wald <- function(X, g) {
  m1 <- rasch(X[g == 1, ]); m2 <- rasch(X[g == 2, ])
  d <- coef(m1) - coef(m2)
  drop(t(d) %*% solve(vcov(m1) + vcov(m2)) %*% d)
}
f <- function(x) formatC(x, digits = 10, format = "f")
vec <- function(x) paste0("{", paste(f(x), collapse = ", "), "}")

split_case <- function(name, X, g) {
  keep <- g %in% c(1, 2)
  lr <- LRtest(RM(X[keep, ]), splitcr = g[keep])
  cat(sprintf("// %s: LR %s df %d p %s\n", name, f(lr$LR), as.integer(lr$df), f(lr$pvalue)))
  cat(sprintf("//   sigma group 1 %s\n//   sigma group 2 %s\n", vec(-lr$betalist[[1]]), vec(-lr$betalist[[2]])))
}
program_median <- function(score, k) {
  p <- sapply(1:(k - 1), function(r) mean(score == r))
  which(cumsum(p) > 0.5)[1]
}
mloef_case <- function(name, X, parts) {
  ml <- MLoef(RM(X), splitcr = parts)
  cat(sprintf("// %s: parts %s: ML %s df %d p %s\n", name, paste(parts, collapse = ""), f(ml$LR),
              as.integer(ml$df), f(ml$p.value)))
}
fit_case <- function(name, X) {
  k <- ncol(X); N <- nrow(X); npar <- 2 * k - 1
  rm <- RM(X)
  ic <- IC(person.parameter(rm))$ICtable
  L <- ic["marginal log-lik", "value"]
  sc <- table(factor(rowSums(X), levels = 0:k))
  manual <- rm$loglik + sum(ifelse(sc > 0, sc * log(sc / N), 0))
  cat(sprintf("//   %s: marginal log-lik by eRm %s, conditional plus score term %s\n", name, f(L), f(manual)))
  aic <- -2 * L + 2 * npar; bic <- -2 * L + npar * log(N); caic <- -2 * L + npar * (log(N) + 1)
  aicc <- aic + 2 * npar * (npar + 1) / (N - npar - 1)
  freq <- table(apply(X, 1, paste, collapse = ""))
  lsat <- sum(freq * log(freq / N))
  x <- -2 * (L - lsat); df <- 2^k - 2 * k
  cat(sprintf("// %s: cML %s mML %s AIC %s BIC %s CAIC %s AICc %s\n", name, f(rm$loglik), f(L), f(aic), f(bic),
              f(caic), f(aicc)))
  cat(sprintf("//   saturated: L %s chi %s df %d p %s geo %s\n", f(lsat), f(x), as.integer(df),
              f(pchisq(x, df, lower.tail = FALSE)), f(exp(L / (k * N)))))
}

cat("// eRm", as.character(packageVersion("eRm")), ", psychotools", as.character(packageVersion("psychotools")), "\n")
d <- simulate(4711, 500, c(-1.2, -0.6, -0.1, 0.3, 0.7, 1.1), -2.5, 2.5, 0.8)
X <- d$X; crit <- d$crit; score <- rowSums(X)
cat("// A: seed 4711, 500 x 6, item sums", colSums(X), "\n")
md <- program_median(score, 6)
cat("// median", md, "\n")
split_case("median", X, ifelse(score > md, 2, 1))
cat(sprintf("//   Wald (median) %s\n", f(wald(X, ifelse(score > md, 2, 1)))))
split_case("cut-off 2", X, ifelse(score > 2, 2, 1))
split_case("criterion", X, ifelse(crit == 2, 1, ifelse(crit == 3, 2, 0)))
seed <- 99
rnd <- sapply(seq_len(nrow(X)), function(v) trunc(next_uniform() + 0.5) + 1)
split_case("random 1 (seed 99)", X, rnd)
fit_case("A", X)
sig <- -RM(X)$betapar
mloef_case("A autosplit", X, ifelse(sig < 0, 1, 2))
mloef_case("A lists", X, c(1, 2, 1, 2, 1, 2))
mloef_case("A5 lists", X[, 1:5], c(1, 1, 2, 2, 2))

d10 <- simulate(77, 1000, seq(-1.5, 1.5, length.out = 10), -2, 2, 0)
cat("// C: seed 77, 1000 x 10\n")
fit_case("C", d10$X)

dB <- simulate(2024, 5000, seq(-2, 2, length.out = 50), -3, 3, 0)
XB <- dB$X
cat("// B: seed 2024, 5000 x 50, item sums 1..3", colSums(XB)[1:3], "\n")
mloef_case("B lists", XB, rep(1:2, each = 25))
