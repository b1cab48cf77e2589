# The classical statistics of a run against psych and base R. Writes ../data/ctt_items.dat
# (300 cases of 8 items and a weight w; header line of names, blank-separated values) and prints
# the expected values that run_ctt_lca_test.cpp holds: unweighted, and with every row repeated
# by its rounded weight.
#   Rscript ctt_run.R > ctt_run.inc
suppressMessages(library(psych))
set.seed(20261213)
k <- 8; n <- 300
sigma <- seq(-1.5, 1.5, length.out = k)
theta <- rnorm(n, 0, 1.2)
X <- sapply(sigma, function(s) as.integer(runif(n) < plogis(theta - s)))
colnames(X) <- paste0("i", 1:k)
w <- sample(c(0.6, 1.2, 2.7, 3.4), n, replace = TRUE)
lines <- c(paste(c(colnames(X), "w"), collapse = " "),
           apply(cbind(X, w), 1, function(r) paste(r, collapse = " ")))
writeLines(lines, "../data/ctt_items.dat")

emit <- function(name, Y) {
  m <- nrow(Y)
  a <- psych::alpha(Y, check.keys = FALSE, warnings = FALSE)
  num <- function(v) paste(sprintf("%.17gL", v), collapse = ", ")
  cat(sprintf("// %s: N = %d\n", name, m))
  cat(sprintf("const TCttOracle k%s = {\n  %d,\n  %s,\n", name, m, sprintf("%.17gL", a$total$raw_alpha)))
  cat("  {", num(a$item.stats$raw.r), "},\n")
  cat("  {", num(a$item.stats$r.drop), "},\n")
  cat("  {", num(as.vector(cor(Y))), "},  // row by row\n")
  cat("  {", num(as.vector(cov(Y) * (m - 1) / m)), "}};  // row by row\n\n")
}
emit("Unweighted", X)
emit("Weighted", X[rep(seq_len(n), times = round(w)), ])
