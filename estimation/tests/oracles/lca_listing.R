# Figures of the golden latent class listings (lca_listing_test.cpp), computed here from their
# definitions: the one-class model of two items and the saturated two-class table of three items.
# Run: Rscript lca_listing.R
show <- function(label, x, d = 4) cat(sprintf("%-28s %s\n", label, paste(formatC(x, format = "f", digits = d), collapse = " ")))

# Two items, one class: patterns 00, 10, 01, 11 with frequencies 28, 22, 24, 26.
o <- c(28, 22, 24, 26); N <- sum(o)
x <- rbind(c(0, 0), c(1, 0), c(0, 1), c(1, 1))
p <- colSums(x * o) / N
pj <- apply(x, 1, function(r) prod(p^r * (1 - p)^(1 - r)))
e <- N * pj
ll <- sum(o * log(pj)); npar <- 2; df <- length(o) - npar - 1
X2 <- sum((o - e)^2 / e); G2 <- 2 * sum(o * log(o / e))
CR <- 9 / 5 * sum(o * ((o / e)^(2 / 3) - 1)); FT <- 4 * sum((sqrt(o) - sqrt(e))^2)
show("item means", p, 3)
show("loglik", ll, 6)
show("AIC BIC CAIC AICc", c(-2 * ll + 2 * npar, -2 * ll + npar * log(N), -2 * ll + npar * log(N) + npar,
                            -2 * ll + 2 * npar + 2 * npar * (npar + 1) / (N - npar - 1)), 6)
show("X2 G2 CR FT", c(X2, G2, CR, FT), 6)
show("p (pchisq, df 1)", pchisq(c(X2, G2, CR, FT), df, lower.tail = FALSE), 6)
show("expected", e, 4)
show("raw", o - e); show("stand", (o - e) / sqrt(e))
show("var.st", sqrt(o) + sqrt(o + 1) - sqrt(4 * e + 1)); show("binom", (o - e) / sqrt(N * pj * (1 - pj)))
show("abs sq", c(sum(abs(o - e)), sum((o - e)^2)), 4)
tab <- matrix(c(28, 22, 24, 26), 2, dimnames = list(item1 = 0:1, item2 = 0:1))
print(tab)
or <- tab[1, 1] * tab[2, 2] / (tab[1, 2] * tab[2, 1]); show("odds ratio, s.e.", c(or, or * sqrt(sum(1 / tab))), 4)

# Three items, two classes, sizes .5/.5, probabilities .8/.2: the saturated table.
o <- c(260, 80, 80, 80, 80, 80, 80, 260); N <- sum(o)
x <- rbind(c(0,0,0), c(1,0,0), c(0,1,0), c(0,0,1), c(1,1,0), c(1,0,1), c(0,1,1), c(1,1,1))
l1 <- apply(x, 1, function(r) 0.5 * prod(0.8^r * 0.2^(1 - r)))
l2 <- apply(x, 1, function(r) 0.5 * prod(0.2^r * 0.8^(1 - r)))
post1 <- l1 / (l1 + l2); modal <- ifelse(post1 > 1 - post1, 1, 2)
show("posterior class 1", post1, 6)
n1 <- sum(o[modal == 1]); n2 <- sum(o[modal == 2])
show("n per class", c(n1, n2), 0)
show("entropy per class", c(sum(o * pmax(post1, 1 - post1) * (modal == 1)) / n1,
                            sum(o * pmax(post1, 1 - post1) * (modal == 2)) / n2), 6)
show("loglik", sum(o * log(l1 + l2)), 6)
