# Expected values for nplm_test.cpp: with the abilities held fixed and no guessing, each item of the
# n-parametric logistic model is a logistic regression of its answers on the abilities:
#   logit P = 1.7 delta (theta - beta)  ->  glm(x ~ theta): slope 1.7 delta, intercept -1.7 delta beta
#   delta fixed at 1                    ->  glm(x ~ 1 + offset(1.7 theta)): intercept -1.7 beta
# and with guessing free the three-parameter likelihood is maximised directly (nlminb).
# Run: Rscript nplm_glm.R > nplm_glm.inc
options(digits = 17)
set.seed(20261212)

out <- character()
emit <- function(...) out <<- c(out, paste0(...))
num <- function(x) sprintf("%.17gL", x)
vec <- function(name, x) emit("inline const std::vector<long double> ", name, " = {",
                              paste(num(x), collapse = ", "), "};")
rows <- function(name, m) emit("inline const std::vector<std::string> ", name, " = {",
                               paste0('"', apply(m, 1, paste, collapse = ""), '"', collapse = ", "), "};")

# ---- two-parameter items, 200 observations ----
n <- 200
theta <- round(rnorm(n), 3)
beta <- c(-1.0, 0.0, 0.5, 1.2)
delta <- c(0.8, 1.2, 1.0, 1.5)
x <- sapply(seq_along(beta), function(j) rbinom(n, 1, plogis(1.7 * delta[j] * (theta - beta[j]))))

b2 <- d2 <- se_b2 <- se_d2 <- b1 <- se_b1 <- numeric(length(beta))
for (j in seq_along(beta)) {
  f <- glm(x[, j] ~ theta, family = binomial, control = glm.control(epsilon = 1e-15, maxit = 100))
  a <- coef(f)[1]; s <- coef(f)[2]
  d2[j] <- s / 1.7
  b2[j] <- -a / s
  # Each step's standard error is 1 / sqrt of its own diagonal information at the estimate.
  p <- fitted(f); w <- p * (1 - p)
  se_b2[j] <- 1 / sqrt(sum((1.7 * d2[j])^2 * w))
  se_d2[j] <- 1 / sqrt(sum((1.7 * (theta - b2[j]))^2 * w))

  g <- glm(x[, j] ~ 1 + offset(1.7 * theta), family = binomial, control = glm.control(epsilon = 1e-15, maxit = 100))
  b1[j] <- -coef(g)[1] / 1.7
  p <- fitted(g)
  se_b1[j] <- 1 / sqrt(sum(1.7^2 * p * (1 - p)))
}
vec("kGlmTheta", theta)
rows("kGlmRows", x)
vec("kGlmBeta", b2)
vec("kGlmDelta", d2)
vec("kGlmBetaSE", se_b2)
vec("kGlmDeltaSE", se_d2)
vec("kOffsetBeta", b1)
vec("kOffsetBetaSE", se_b1)

# ---- three-parameter items, 1000 observations ----
n <- 1000
theta <- round(rnorm(n, 0, 1.5), 3)
beta <- c(-0.5, 0.3, 1.0)
delta <- c(1.2, 1.6, 1.0)
gamma <- c(0.2, 0.15, 0.25)
x <- sapply(seq_along(beta), function(j)
  rbinom(n, 1, gamma[j] + (1 - gamma[j]) * plogis(1.7 * delta[j] * (theta - beta[j]))))
b3 <- d3 <- g3 <- numeric(length(beta))
for (j in seq_along(beta)) {
  nll <- function(q) {
    p <- q[3] + (1 - q[3]) * plogis(1.7 * q[2] * (theta - q[1]))
    -sum(x[, j] * log(p) + (1 - x[, j]) * log(1 - p))
  }
  grad <- function(q) {
    l <- plogis(1.7 * q[2] * (theta - q[1]))
    p <- q[3] + (1 - q[3]) * l
    r <- (x[, j] - p) / (p * (1 - p))
    dl <- (1 - q[3]) * l * (1 - l)
    -c(sum(r * -1.7 * q[2] * dl), sum(r * 1.7 * (theta - q[1]) * dl), sum(r * (1 - l)))
  }
  f <- nlminb(c(beta[j], delta[j], gamma[j]), nll, grad, lower = c(-10, 0.01, 0.001), upper = c(10, 10, 0.999),
              control = list(rel.tol = 1e-15, x.tol = 1e-13, iter.max = 1000, eval.max = 2000))
  # Polish with Newton steps on the analytic gradient (Hessian by central differences).
  q <- f$par
  for (it in 1:50) {
    h <- 1e-6
    H <- sapply(1:3, function(m) { e <- replace(numeric(3), m, h); (grad(q + e) - grad(q - e)) / (2 * h) })
    q <- q - solve((H + t(H)) / 2, grad(q))
  }
  f$par <- q
  stopifnot(max(abs(grad(f$par))) < 1e-9, f$par[3] > 0.01, f$par[3] < 0.9)
  b3[j] <- f$par[1]; d3[j] <- f$par[2]; g3[j] <- f$par[3]
}
vec("kThreeTheta", theta)
rows("kThreeRows", x)
vec("kThreeBeta", b3)
vec("kThreeDelta", d3)
vec("kThreeGamma", g3)

writeLines(out)
