# The data set of the end-to-end run tests and its Rasch-model estimates from eRm and psychotools.
# Writes ../data/run_items.dat (header line of names, blank-separated values, "." system-missing,
# 9 an invalid answer) and prints the expected values that run_endtoend_test.cpp holds.
#   Rscript run_items.R
suppressMessages({ library(eRm); library(psychotools) })
set.seed(20240305)
k <- 8; n <- 240
sigma <- seq(-1.4, 1.4, length.out = k)
theta <- rnorm(n, 0.2, 1.1)
X <- sapply(sigma, function(s) as.integer(runif(n) < plogis(theta - s)))
colnames(X) <- paste0("i", 1:k)
raw <- X
# Missing and invalid answers in some cases: those cases are left out of the analysis.
raw[cbind(c(3, 17, 40, 41, 99, 150, 201), c(1, 4, 8, 2, 5, 3, 7))] <- NA
raw[cbind(c(8, 60, 122, 230), c(6, 2, 8, 1))] <- 9L
lines <- c(paste(colnames(raw), collapse = " "),
           apply(raw, 1, function(r) paste(ifelse(is.na(r), ".", r), collapse = " ")))
writeLines(lines, "../data/run_items.dat")

report <- function(label, Y) {
  Y <- Y[complete.cases(Y) & apply(Y, 1, function(r) all(r %in% c(0, 1))), ]
  m <- RM(Y)                              # eRm: easiness betapar, sum-zero
  sig_erm <- -m$betapar
  sig_pt <- itempar(raschmodel(Y), ref = NULL)  # psychotools, mean-zero difficulties
  pp <- person.parameter(m)
  sc <- rowSums(Y)
  th <- tapply(coef(pp)[], sc[as.integer(sub("P", "", names(coef(pp))))], unique)
  pt <- personpar(raschmodel(Y), personwise = FALSE)
  cat(label, " N =", nrow(Y), "\n")
  cat("difficulty eRm       ", sprintf("%.9f", sig_erm), "\n")
  cat("difficulty psychotools", sprintf("%.9f", sig_pt), "\n")
  cat("ML by score eRm       ", sprintf("%d:%.9f", as.integer(names(th)), unlist(th)), "\n")
  cat("ML by score psychotools", sprintf("%.9f", pt), "\n")
}
report("original", raw)
flipped <- raw
flipped[, 3] <- ifelse(flipped[, 3] %in% c(0, 1), 1 - flipped[, 3], flipped[, 3])
report("item 3 flipped", flipped)
