# Install rules and the .deb package.
