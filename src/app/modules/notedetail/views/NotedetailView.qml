import Pelomar

// Placeholder until this screen is built.
PlaceholderPage {
}
